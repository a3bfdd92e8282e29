// When the windowed loop starts its next frame: sleeps to a deadline a fixed
// period after the last one (the frame cap), or lets a working vsync pace the
// loop and caps anyway when the swap turns out not to wait. Owned by the
// windowed runner; the clock is injected so tests drive it by hand. It does
// not draw, swap or fence: the window does those.
#pragma once
#include <functional>

namespace engine {

class FramePacer {
 public:
  static constexpr double kDefaultHz = 60.0;
  static constexpr double kMinHz = 5.0;
  static constexpr double kMaxHz = 1000.0;
  static constexpr double kHiddenHz = 20.0;  // a hidden or minimised window still ticks, slowly

  struct Clock {
    std::function<double()> now;           // seconds, monotonic in practice
    std::function<void(double)> sleepFor;  // seconds, > 0
  };
  static Clock realClock();

  explicit FramePacer(Clock clock = realClock());

  // A rate a player or a command line may ask for: finite, kMinHz..kMaxHz.
  static bool validRate(double hz);
  // The cap in frames per second; an invalid rate falls back to kDefaultHz (logged), so a
  // bad setting never turns into a busy loop.
  void setRate(double hz);
  double rate() const { return hz_; }
  double period() const { return 1.0 / hz_; }
  // The driver says the swap waits for the display. Trusted until frames come
  // much faster than `hz` (a virtual display), then the cap takes over.
  void setVsync(bool on);
  bool vsyncTrusted() const { return vsync_; }

  // Called once a frame: sleeps until the frame's deadline. `hidden`: the window
  // shows nothing (slow ticks); `presented`: this frame swapped (an unchanged
  // picture is not presented again, and then vsync cannot pace it). Returns the seconds slept.
  double endFrame(bool hidden = false, bool presented = true);
  // The deadline the next endFrame sleeps to (for tests and the overlay).
  double nextDeadline() const { return deadline_; }

 private:
  Clock clock_;
  double hz_ = kDefaultHz;
  bool vsync_ = false;
  bool started_ = false;
  double deadline_ = 0;
  double last_ = 0;
  // Vsync check: frames counted and their summed length since the window began.
  int vsyncFrames_ = 0;
  double vsyncSpan_ = 0;
};

}  // namespace engine
