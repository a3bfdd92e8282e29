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
  pilot_.route = full_;
  pilot_.restart();
  loop_ = -1;
}

void TrackPilot::resumeFrom(const glm::vec3& position, const glm::vec3& forward) {
  // The nearest point that lies ahead of the car, so a revive never sends it back along the track.
  std::size_t best = 0;
  float bestD = 1e30f;
  for (std::size_t i = 0; i < full_.size(); ++i) {
    glm::vec3 d = full_[i].position - position;
    if (glm::dot(d, forward) < 0.0f) continue;
    float l = glm::length(d);
    if (l < bestD) {
      bestD = l;
      best = i;
    }
  }
  pilot_.route.assign(full_.begin() + std::ptrdiff_t(best), full_.end());
  pilot_.restart();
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
    if (ahead > -2.0f && ahead < 80.0f && std::fabs(glm::dot(rel, glm::normalize(l.sideShift))) < width_) {
      c.throttle = 1.0f;
      c.brake = 0.0f;
      // The route's next point is the exit, off to the side: aim down the entry line instead.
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
  glm::vec3 side = glm::normalize(l.sideShift);
  float shift = glm::length(l.sideShift);
  glm::vec3 rel = pos - l.entry;
  // How far round the loop the car is (0..1), kept monotonic through the bottom.
  float a = std::atan2(glm::dot(rel, l.forward), l.radius - rel.y);
  if (a < 0.0f) a += 2.0f * glm::pi<float>();
  float t = a / (2.0f * glm::pi<float>());
  if (loopT_ > 0.75f && t < 0.25f) t = 1.0f;
  if (t < 0.25f && loopT_ > 0.5f) t = loopT_;
  loopT_ = std::max(loopT_, std::min(t, loopT_ + 0.2f));
  // The helix needs a steady yaw towards the exit; correct for drift off the ideal line.
  float ideal = shift * loopT_;
  float err = glm::dot(rel, side) - ideal;
  float wantSin = std::sin(std::atan(shift / (2.0f * glm::pi<float>() * l.radius))) - std::clamp(err * 0.08f, -0.25f, 0.25f);
  float haveSin = glm::dot(car.transform().forward(), side);
  // Gently: a hard turn of the wheel at loop speed slams the body into the rising surface.
  c.steer = loopT_ < 0.06f ? 0.0f : std::clamp((wantSin - haveSin) * 2.0f, -1.0f, 1.0f);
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
