#include "engine/render/FramePacer.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/Log.h"

namespace engine {

FramePacer::Clock FramePacer::realClock() {
  return {[] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); },
          [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }};
}

FramePacer::FramePacer(Clock clock) : clock_(std::move(clock)) {}

bool FramePacer::validRate(double hz) { return std::isfinite(hz) && hz >= kMinHz && hz <= kMaxHz; }

void FramePacer::setRate(double hz) {
  if (!validRate(hz)) {
    logWarn("frame pacing: a cap of ", hz, " fps is outside ", kMinHz, "..", kMaxHz, "; using ", kDefaultHz);
    hz = kDefaultHz;
  }
  hz_ = hz;
}

void FramePacer::setVsync(bool on) {
  vsync_ = on;
  vsyncFrames_ = 0;
  vsyncSpan_ = 0;
}

double FramePacer::endFrame(bool hidden, bool presented) {
  double now = clock_.now();
  if (!started_) {
    started_ = true;
    last_ = now;
    deadline_ = now;
  }
  double period = hidden ? 1.0 / kHiddenHz : 1.0 / hz_;
  double frame = now - last_;
  last_ = now;

  // A frame that was not presented had no swap to wait on: it sleeps to the cap like any other.
  if (vsync_ && !hidden && presented) {
    // A swap that waits makes frames about one refresh long; a driver that only
    // claims vsync lets them run far faster. Judge over half a second of frames.
    if (frame > 0) {
      ++vsyncFrames_;
      vsyncSpan_ += frame;
    }
    if (vsyncFrames_ >= 30) {
      if (vsyncSpan_ / vsyncFrames_ < 0.5 * period) {
        logInfo("frame pacing: the swap does not wait for the display; capping at ", hz_, " fps");
        vsync_ = false;
      }
      vsyncFrames_ = 0;
      vsyncSpan_ = 0;
    }
    if (vsync_) {
      deadline_ = now;
      return 0;
    }
  }

  deadline_ += period;
  if (deadline_ < now) {
    // A slow frame (or the clock leapt ahead): start again from now rather than
    // rushing a burst of frames to catch up with deadlines already missed.
    deadline_ = now;
    return 0;
  }
  if (deadline_ - now > period) {
    // The clock went back (or the rate just rose): never sleep longer than one frame.
    deadline_ = now + period;
  }
  double wait = deadline_ - now;
  if (wait > 0) clock_.sleepFor(wait);
  return wait;
}

}  // namespace engine
