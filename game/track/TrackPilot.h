// Drives a built level with nobody at the keys: engine::Autopilot on the
// level's route, plus what a flat route cannot say: it floors it into a loop
// and holds the line round it, and after a revive it picks the route up
// again from the nearest point ahead. Put on the car (one per car); it does
// not press the nitro button of the level scene, it only says when it wants nitro.
#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

#include "engine/vehicle/Autopilot.h"
#include "game/track/Track.h"

namespace game::track {

// Where a block swinging `travel` metres either side of its place at `speed` metres a second is
// `t` seconds after it was at `offset`, moving up (`rising`) or down: its motion is a triangle wave.
float slideOffsetAfter(float offset, bool rising, float travel, float speed, float t);

// What a line across the road must keep to: off a block (at least `half` from `at`) or on a deck
// (at most `half` from `at`), in metres right of the route.
struct LineConstraint {
  float at = 0.0f, half = 0.0f;
  bool deck = false;
};
// The line within `limit` either side of the route that meets them all, nearest `current`; when
// none does, the one that misses by least.
float clearLineAcross(const std::vector<LineConstraint>& ahead, float limit, float current);

class TrackPilot : public engine::CarDriver {
 public:
  void setTrack(const BuiltLevel& level);
  void setTrack(std::vector<engine::RoutePoint> route, std::vector<LoopSection> loops, float width);
  // Nitro is used on stretches with no speed asked, while `nitroAvailable` says there is some.
  bool useNitro = true;
  bool nitroAvailable = false;
  // A block that swings across the road (a "slide" mover), or a platform of road that does: the
  // pilot watches where it is and which way it goes, and lines the car up with the gap the block
  // will leave, or the deck will offer, when the car gets there, as a player who has seen it swing does.
  struct SlidingBlock {
    engine::Handle<engine::GameObject> object;
    glm::vec3 home{0.0f}, across{1, 0, 0};  // its place and the way it slides
    float travel = 0.0f, speed = 0.0f;      // metres either side, metres a second
    float halfWidth = 0.5f, halfLength = 0.5f;
    // A deck (a sliding platform of road): the car is to land on it, not pass it.
    bool deck = false;
  };
  void watch(const SlidingBlock& block);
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
  float clearLine(const engine::CarController& car);  // metres right of the route past the blocks ahead
  struct Watched {
    SlidingBlock block;
    glm::vec3 centre{0.0f};  // the road's centre line beside it
    float roadHalf = 6.0f;
    std::size_t sample = 0;  // its centre line sample
    float lastOffset = 0.0f;
    bool seen = false;
  };
  std::vector<Watched> blocks_;
  float lateral_ = 0.0f;
  void follow(std::size_t first);
  engine::Autopilot pilot_;
  std::vector<engine::RoutePoint> full_;
  std::vector<LoopSection> loops_;
  std::vector<TrackSample> line_;  // the centre line, for the road's width where a block stands
  float width_ = 12.0f;
  int loop_ = -1;
  float loopT_ = 0.0f;
  float loopTime_ = 0.0f;
  bool seenInverted_ = false;
  bool wantsNitro_ = false;
};

}  // namespace game::track
