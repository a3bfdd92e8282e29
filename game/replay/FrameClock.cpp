#include "game/replay/FrameClock.h"

#include <cmath>

#include "game/replay/ReplayFile.h"

namespace game::replay {

FrameClock::FrameClock(std::unique_ptr<engine::Clock> inner, bool onGrid) : inner_(std::move(inner)), onGrid_(onGrid) {
  if (!inner_) inner_ = std::make_unique<engine::FixedClock>();
}

double FrameClock::frameSeconds() {
  if (!queued_.empty()) {
    // The real clock still runs underneath; its time is not the game's while a replay plays.
    const float dt = queued_.front();
    queued_.pop_front();
    return dt;
  }
  const double real = inner_->frameSeconds();
  if (!onGrid_) return real;
  const double total = real + carry_;
  const double ticks = std::floor(std::max(0.0, total) / kTickSeconds);
  carry_ = total - ticks * kTickSeconds;
  return ticks * kTickSeconds;
}

}  // namespace game::replay
