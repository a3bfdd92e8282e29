// Test harness over the headless runtime: a fresh app per test (new Runtime,
// statics reset, an empty store), frames stepped by hand, buttons pressed by
// object name (a touch at the button's centre, through the UI router, so a
// covered button fails as it would for a player), texts, active flags and
// keys read back. Fails the test on an error log line the test did not
// announce with expectError().
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameApp.h"
#include "engine/core/Log.h"
#include "engine/sdk/services/GameServices.h"
#include "engine/ui/UiRouter.h"
#include "engine/ui/Widgets.h"
#include "game/state/Prefs.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/LogWatch.h"

namespace engine {
class GameObject;
class Runtime;
}  // namespace engine

namespace testkit {

// A unique temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Every harness app also has this scene: empty, so nothing in it calls a manager by itself.
inline constexpr const char* kQuietScene = "TestQuiet";

struct HarnessOptions {
  std::string startScene;                 // empty: the splash
  std::filesystem::path dataDir;          // empty: in-memory store
  std::function<void(game::Prefs)> seed;  // keys written before the start scene loads
  // The game-services platform to run on (default: the app's, none headless).
  std::function<std::shared_ptr<engine::GameServices>(engine::Runtime&)> services = {};
  std::string ads = "file";  // the ad networks' mode (--ads); "off" for tests of other screens
};

class Harness {
 public:
  explicit Harness(HarnessOptions options = {});
  // Runs beforeStart on the app before the start scene loads (to put fakes in place).
  Harness(HarnessOptions options, const std::function<void(app::GameApp&)>& beforeStart);
  explicit Harness(std::string startScene) : Harness(HarnessOptions{std::move(startScene), {}, {}}) {}
  ~Harness();

  app::GameApp& app() { return *app_; }
  engine::Runtime& rt() { return app_->runtime(); }
  game::Prefs prefs() { return game::Prefs(app_->store()); }
  LogCapture& log() { return log_; }
  // The platform behind the app's interface: records links, opens nothing.
  FakePlatform& platform() { return *platform_; }

  void frames(int n) { rt().runFrames(n); }
  void seconds(double s) { rt().runSeconds(s); }
  // Runs until the scene is active (at most maxSeconds); false if it never came.
  bool runUntilScene(std::string_view scene, double maxSeconds = 30.0);

  engine::GameObject* find(std::string_view name) const;     // active only
  engine::GameObject* findAny(std::string_view name) const;  // active or not
  bool active(std::string_view name) const;                  // exists and is active in the hierarchy
  std::string text(std::string_view name) const;
  // Taps the button at its centre; records a test failure when a player
  // could not (inactive, covered, not interactable). False then.
  bool press(std::string_view name);
  // Puts a finger down on the button and keeps it there until release().
  bool hold(std::string_view name);
  void release(std::string_view name);
  // A finger drags from the object's centre by pixels (x right, y up) over a
  // few frames and lifts, as a swipe over a strip or the turntable.
  void drag(std::string_view name, glm::vec2 by, int frames = 8);
  // Why a player could not press the button now, or an empty text.
  std::string unreachable(std::string_view name) const;
  engine::UiRouter& router() const;
  std::string scene() const { return app_->runtime().activeSceneName(); }

 private:
  LogCapture log_;
  std::unique_ptr<app::GameApp> app_;
  std::shared_ptr<FakePlatform> platform_ = std::make_shared<FakePlatform>();
  std::map<std::string, int, std::less<>> held_;  // button name -> finger
};

// A panel over the whole screen, above every canvas of the scene, as an ad or a
// dialog covers it: a finger (or an automatic player) reaches nothing under it.
engine::GameObject& coverTheScreen(engine::Runtime& rt);

}  // namespace testkit
