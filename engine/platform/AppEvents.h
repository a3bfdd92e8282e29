// The app going to the background (the window minimised or hidden, a phone app
// paused) and coming back to the foreground (restored), and, apart from those,
// the window losing the keyboard focus to another window (a level pauses). A
// runtime service: the window posts, the game listens (pause menus, audio
// pause, store commit, the app-open ad). Headless runs and tests post by hand.
#pragma once
#include <functional>
#include <vector>

namespace engine {

class AppEvents {
 public:
  std::vector<std::function<void()>> onBackground;
  std::vector<std::function<void()>> onForeground;
  std::vector<std::function<void()>> onFocusLost;
  bool inBackground() const { return background_; }
  // Repeats of the same state are dropped (a window sends focus events in bursts).
  void postBackground() {
    if (background_) return;
    background_ = true;
    for (auto& f : std::vector<std::function<void()>>(onBackground)) f();
  }
  void postFocusLost() {
    for (auto& f : std::vector<std::function<void()>>(onFocusLost)) f();
  }
  void postForeground() {
    if (!background_) return;
    background_ = false;
    for (auto& f : std::vector<std::function<void()>>(onForeground)) f();
  }

 private:
  bool background_ = false;
};

}  // namespace engine
