// The app going to the background (window lost focus, phone app paused) and
// coming back. A runtime service: the window posts, the game listens (pause
// menus, audio pause, store commit). Headless runs and tests post by hand.
#pragma once
#include <functional>
#include <vector>

namespace engine {

class AppEvents {
 public:
  std::vector<std::function<void()>> onBackground;
  std::vector<std::function<void()>> onForeground;
  bool inBackground() const { return background_; }
  // Repeats of the same state are dropped (a window sends focus events in bursts).
  void postBackground() {
    if (background_) return;
    background_ = true;
    for (auto& f : std::vector<std::function<void()>>(onBackground)) f();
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
