// Drives a built level with nobody at the keys: engine::Autopilot on the
// level's route, plus what a flat route cannot say: it floors it into a loop
// and holds the line round it, and after a revive it picks the route up
// again from the nearest point ahead. Put on the car (one per car); it does
// not press the nitro button of the level scene, it only says when it wants nitro.
#pragma once
#include <vector>

#include "engine/vehicle/Autopilot.h"
#include "game/track/Track.h"

namespace game::track {

class TrackPilot : public engine::CarDriver {
 public:
  void setTrack(const BuiltLevel& level);
  void setTrack(std::vector<engine::RoutePoint> route, std::vector<LoopSection> loops, float width);
  // Nitro is used on stretches with no speed asked, while `nitroAvailable` says there is some.
  bool useNitro = true;
  bool nitroAvailable = false;
  // After a revive: continue from the route point nearest ahead of `position`.
  void resumeFrom(const glm::vec3& position, const glm::vec3& forward);

  // Past the last point of the route (not just of the stretch before a loop).
  bool finished() const {
    return pilot_.finished() && !full_.empty() && !pilot_.route.empty() &&
           pilot_.route.back().position == full_.back().position;
  }
  bool inLoop() const { return loop_ >= 0; }
  bool wantsNitro() const { return wantsNitro_; }
  const engine::Autopilot& autopilot() const { return pilot_; }
  // The car's own top speed and its nitro's, for a game that swaps the controller's while nitro is held.
  void setTopSpeeds(float ownKmh, float boostKmh) {
    pilot_.ownTopKmh = ownKmh;
    pilot_.boostTopKmh = boostKmh;
  }

  void drive(engine::CarController& car, engine::CarControls& controls) override;

 private:
  void driveLoop(engine::CarController& car, engine::CarControls& c);
  void follow(std::size_t first);
  engine::Autopilot pilot_;
  std::vector<engine::RoutePoint> full_;
  std::vector<LoopSection> loops_;
  float width_ = 12.0f;
  int loop_ = -1;
  float loopT_ = 0.0f;
  float loopTime_ = 0.0f;
  bool seenInverted_ = false;
  bool wantsNitro_ = false;
};

}  // namespace game::track
