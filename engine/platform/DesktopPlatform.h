// The Platform of desktop Linux, made once by the windowed app. Links open in the
// user's browser through a spawned opener program (xdg-open) with an argument
// vector, never a shell; the screen saver follows SDL video. It does not own SDL
// video, and quitting only records the request for the runner to read.
#pragma once
#include <string>

#include "engine/platform/Platform.h"

namespace engine {

class DesktopPlatform : public Platform {
 public:
  // opener is looked up on PATH unless it holds a slash; tests pass a stand-in.
  explicit DesktopPlatform(std::string opener = "xdg-open");

  void setScreenNeverSleeps(bool on) override;
  // Only http and https links, with no spaces, control or bidirectional characters; a refusal
  // is logged with the link shortened and escaped. Returns whether
  // the opener started; it runs on its own and is reaped without blocking the game.
  bool openUrl(const std::string& url) override;

  // SDL turns the screen saver off whenever video starts; the window calls this
  // right after, so the game's own setting holds.
  void videoStarted();

 private:
  void applyScreenSaver() const;
  std::string opener_;
};

}  // namespace engine
