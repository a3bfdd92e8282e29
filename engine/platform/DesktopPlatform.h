// The Platform of desktop Linux, made once by the windowed app. Links open in the
// user's browser through SDL_OpenURL, which starts xdg-open (found on PATH) with
// the link as its one argument, never through a shell; the screen saver follows SDL video. It does not own SDL
// video, and quitting only records the request for the runner to read.
#pragma once
#include <string>

#include "engine/platform/Platform.h"

namespace engine {

class DesktopPlatform : public Platform {
 public:
  DesktopPlatform();

  void setScreenNeverSleeps(bool on) override;
  // Only http and https links, with no spaces, control or bidirectional characters; a refusal
  // is logged with the link shortened and escaped, as is a missing xdg-open. Returns whether
  // the opener was started; it runs on its own, without blocking the game.
  bool openUrl(const std::string& url) override;

  // SDL turns the screen saver off whenever video starts; the window calls this
  // right after, so the game's own setting holds.
  void videoStarted();

 private:
  void applyScreenSaver() const;
  std::string opener_ = "xdg-open";  // what SDL_OpenURL runs on Linux
};

}  // namespace engine
