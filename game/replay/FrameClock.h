// The app's clock as the replays need it: in a window it passes the real
// clock's frame lengths on, kept on a 0.1 ms grid (the remainder carried, so
// no time is lost) so a recording codes most frames in a byte; during a
// playback it hands out the recorded frame lengths instead. Headless runs keep
// their fixed step untouched. The Runtime owns it; the app keeps a pointer.
#pragma once
#include <deque>
#include <memory>

#include "engine/core/Time.h"

namespace game::replay {

class FrameClock : public engine::Clock {
 public:
  FrameClock(std::unique_ptr<engine::Clock> inner, bool onGrid);
  double frameSeconds() override;

  // Playback: the next frames last exactly these (seconds as Time saw them).
  void queue(float dt) { queued_.push_back(dt); }
  bool hasQueued() const { return !queued_.empty(); }
  std::size_t queued() const { return queued_.size(); }
  void clearQueue() { queued_.clear(); }

 private:
  std::unique_ptr<engine::Clock> inner_;
  bool onGrid_;
  double carry_ = 0.0;
  std::deque<float> queued_;
};

}  // namespace game::replay
