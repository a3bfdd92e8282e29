#include "game/track/TrackPilot.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/vehicle/CarController.h"

namespace game::track {

void TrackPilot::setTrack(const BuiltLevel& level) {
  float width = level.centreLine.empty() ? 12.0f : level.centreLine.front().width;
  setTrack(level.route, level.loops, width);
}

void TrackPilot::setTrack(std::vector<engine::RoutePoint> route, std::vector<LoopSection> loops, float width) {
  full_ = std::move(route);
  loops_ = std::move(loops);
  width_ = width;
  follow(0);
  loop_ = -1;
}

// The route from `first` on, cut at the next loop's entry and run on straight through it: the
// point after an entry is the exit, off to the side, and a car that looked ahead to it would
// turn off the road before the loop.
void TrackPilot::follow(std::size_t first) {
  pilot_.route.clear();
  for (std::size_t i = first; i < full_.size(); ++i) {
    pilot_.route.push_back(full_[i]);
    for (const LoopSection& l : loops_) {
      glm::vec3 d = full_[i].position - l.entry;
      if (glm::length(glm::vec2(d.x, d.z)) < 1.5f && std::fabs(d.y) < 2.0f) {
        for (float ahead : {15.0f, 30.0f, 45.0f}) pilot_.route.push_back({full_[i].position + l.forward * ahead, 0.0f});
        pilot_.restart();
        return;
      }
    }
  }
  pilot_.restart();
}

void TrackPilot::resumeFrom(const glm::vec3& position, const glm::vec3& forward) {
  // The earliest route point just ahead of the car, so a revive never sends it back along the
  // track nor on to a later stretch that happens to pass close by.
  std::size_t best = full_.size(), nearest = 0;
  float nearestD = 1e30f;
  for (std::size_t i = 0; i < full_.size(); ++i) {
    glm::vec3 d = full_[i].position - position;
    if (glm::dot(d, forward) < 0.0f) continue;
    float l = glm::length(d);
    // Within reach and roughly in front (a loop's entry lies beside its exit, not ahead of it).
    bool inFront = glm::dot(d, forward) > 0.7f * l;
    if (l < 25.0f && inFront && std::fabs(d.y) < 4.0f && best == full_.size()) best = i;
    if (l < nearestD) {
      nearestD = l;
      nearest = i;
    }
  }
  follow(best < full_.size() ? best : nearest);
  loop_ = -1;
}

void TrackPilot::drive(engine::CarController& car, engine::CarControls& c) {
  glm::vec3 pos = car.transform().position();
  if (loop_ < 0) {
    for (std::size_t i = 0; i < loops_.size(); ++i) {
      const LoopSection& l = loops_[i];
      glm::vec3 rel = pos - l.entry;
      glm::vec3 side = glm::normalize(l.sideShift);
      float along = glm::dot(rel, l.forward);
      if (along > -2.0f && along < 3.0f && std::fabs(glm::dot(rel, side)) < width_ * 0.5f && std::fabs(rel.y) < 3.0f &&
          glm::dot(car.transform().forward(), l.forward) > 0.7f) {
        loop_ = int(i);
        loopT_ = 0.0f;
        loopTime_ = 0.0f;
        seenInverted_ = false;
      }
    }
  }
  if (loop_ >= 0) {
    driveLoop(car, c);
    return;
  }
  pilot_.boost = useNitro && nitroAvailable;
  // Flooring it for a loop: the last stretch before an entry asks for no limit but the car's.
  pilot_.drive(car, c);
  for (const LoopSection& l : loops_) {
    glm::vec3 rel = l.entry - pos;
    float ahead = glm::dot(rel, l.forward);
    // Only once lined up with it: still in the bend before, the route's own speeds apply.
    bool lined = glm::dot(car.transform().forward(), l.forward) > 0.97f;
    if (lined && ahead > -2.0f && ahead < 60.0f && std::fabs(glm::dot(rel, glm::normalize(l.sideShift))) < 2.5f) {
      c.throttle = 1.0f;
      c.brake = 0.0f;
      // Square on to the entry: a car that meets the loop at an angle climbs off its side.
      glm::vec3 target = l.entry + l.forward * (std::max(ahead, 0.0f) * 0.5f + 8.0f) - pos;
      glm::vec3 fwd = car.transform().forward(), right = car.transform().right();
      float alpha = std::atan2(glm::dot(target, right), glm::dot(target, fwd));
      float ld = std::max(glm::length(glm::vec2(target.x, target.z)), 1.0f);
      float steerDeg = glm::degrees(std::atan(2.0f * 2.6f * std::sin(alpha) / ld));
      c.steer = std::clamp(steerDeg / std::max(car.steerLimitDeg(), 1.0f), -1.0f, 1.0f);
      c.boost = false;
    }
  }
  wantsNitro_ = c.boost;
}

void TrackPilot::driveLoop(engine::CarController& car, engine::CarControls& c) {
  const LoopSection& l = loops_[std::size_t(loop_)];
  loopTime_ += car.runtime().time().deltaTime;
  c = engine::CarControls{};
  c.throttle = 1.0f;
  glm::vec3 pos = car.transform().position();
  glm::vec3 rel = pos - l.entry;
  // How far round the loop the car is (0..1), kept monotonic through the bottom. The loop
  // itself (LoopAssist) carries the car sideways to the exit: hands off the wheel.
  float a = std::atan2(glm::dot(rel, l.forward), l.radius - rel.y);
  if (a < 0.0f) a += 2.0f * glm::pi<float>();
  float t = a / (2.0f * glm::pi<float>());
  if (loopT_ > 0.75f && t < 0.25f) t = 1.0f;
  if (t < 0.25f && loopT_ > 0.5f) t = loopT_;
  loopT_ = std::max(loopT_, std::min(t, loopT_ + 0.2f));
  glm::vec3 up = car.transform().up();
  if (up.y < -0.3f) seenInverted_ = true;
  bool out = seenInverted_ && up.y > 0.85f && glm::dot(car.transform().forward(), l.forward) > 0.6f && loopT_ > 0.8f;
  if (out || loopTime_ > 10.0f) {
    loop_ = -1;
    resumeFrom(pos, l.forward);
  }
  wantsNitro_ = false;
}

}  // namespace game::track
