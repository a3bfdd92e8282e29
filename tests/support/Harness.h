// Test harness over the headless runtime: a fresh app per test (new Runtime,
// statics reset, an empty store), frames stepped by hand, buttons pressed by
// object name, texts, active flags and keys read back. Fails the test on an
// error log line the test did not announce with expectError().
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameApp.h"
#include "engine/core/Log.h"
#include "engine/sdk/services/GameServices.h"
#include "engine/ui/Widgets.h"
#include "game/state/Prefs.h"

namespace testkit {

// Captures log lines; unexpected error lines fail the current test.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  void expectError(std::string substring) { expected_.push_back(std::move(substring)); }
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view s) const;

 private:
  std::vector<std::string> lines_;
  std::vector<std::string> expected_;
  std::vector<std::string> unexpected_;
};

// A unique temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct HarnessOptions {
  std::string startScene;                 // empty: the splash
  std::filesystem::path dataDir;          // empty: in-memory store
  std::function<void(game::Prefs)> seed;  // keys written before the start scene loads
  // The game-services platform to run on (default: the app's, none headless).
  std::function<std::shared_ptr<engine::GameServices>(engine::Runtime&)> services = {};
};

class Harness {
 public:
  explicit Harness(HarnessOptions options = {});
  explicit Harness(std::string startScene) : Harness(HarnessOptions{std::move(startScene), {}, {}}) {}
  ~Harness();

  app::GameApp& app() { return *app_; }
  engine::Runtime& rt() { return app_->runtime(); }
  game::Prefs prefs() { return game::Prefs(app_->store()); }
  LogCapture& log() { return log_; }

  void frames(int n) { rt().runFrames(n); }
  void seconds(double s) { rt().runSeconds(s); }
  // Runs until the scene is active (at most maxSeconds); false if it never came.
  bool runUntilScene(std::string_view scene, double maxSeconds = 30.0);

  engine::GameObject* find(std::string_view name) const;     // active only
  engine::GameObject* findAny(std::string_view name) const;  // active or not
  bool active(std::string_view name) const;                  // exists and is active in the hierarchy
  std::string text(std::string_view name) const;
  // Clicks an active, interactable button; records a test failure otherwise.
  void press(std::string_view name);
  std::string scene() const { return app_->runtime().activeSceneName(); }

 private:
  LogCapture log_;
  std::unique_ptr<app::GameApp> app_;
};

}  // namespace testkit
