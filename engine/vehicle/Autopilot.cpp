#include "engine/vehicle/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/vehicle/CarController.h"

namespace engine {
namespace {
glm::vec2 flat(const glm::vec3& v) { return {v.x, v.z}; }
}  // namespace

glm::vec3 Autopilot::lookAhead(const glm::vec3& pos, float distance) const {
  glm::vec3 from = pos;
  for (int i = next_; i < int(route.size()); ++i) {
    float seg = glm::length(flat(route[i].position - from));
    if (seg >= distance) return from + (route[i].position - from) * (distance / std::max(seg, 1e-3f));
    distance -= seg;
    from = route[i].position;
  }
  return route.back().position;
}

// The fastest speed from which every point ahead can still be met at its own
// limit (a bend's or the one it asks) by braking at brakeDecel.
float Autopilot::plannedSpeedKmh(const glm::vec3& pos, float topKmh, float cornerAccel) const {
  float best = topKmh / 3.6f;
  // Far enough ahead to stop from the top speed (a nitro's too) for whatever comes.
  const float horizon = std::max(250.0f, best * best / (2.0f * brakeDecel) + 50.0f);
  float along = glm::length(flat(route[next_].position - pos));
  for (int j = next_; j < int(route.size()) && along < horizon; ++j) {
    float limit = route[j].speedKmh > 0.0f ? route[j].speedKmh / 3.6f : best;
    if (j > 0 && j + 1 < int(route.size())) {
      glm::vec2 a = flat(route[j].position - route[j - 1].position);
      glm::vec2 b = flat(route[j + 1].position - route[j].position);
      float la = glm::length(a), lb = glm::length(b);
      if (la > 1e-3f && lb > 1e-3f) {
        float turn = std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f));
        if (turn > 0.02f) {
          float radius = std::min(la, lb) / (2.0f * std::tan(turn * 0.5f));
          limit = std::min(limit, std::sqrt(cornerAccel * radius));
        }
      }
    }
    best = std::min(best, std::sqrt(limit * limit + 2.0f * brakeDecel * along));
    if (j + 1 < int(route.size())) along += glm::length(flat(route[j + 1].position - route[j].position));
  }
  // A point that asks for a speed holds it until the next one is reached.
  if (route[next_].speedKmh > 0.0f) best = std::min(best, route[next_].speedKmh / 3.6f);
  return best * 3.6f;
}

void Autopilot::drive(CarController& car, CarControls& c) {
  c = CarControls{};
  glm::vec3 pos = car.transform().position();
  // Points passed (within reach, or behind the car along the route) are done.
  while (next_ < int(route.size())) {
    glm::vec3 p = route[next_].position;
    bool reached = glm::length(flat(p - pos)) < reachRadius;
    if (!reached && next_ + 1 < int(route.size())) {
      glm::vec2 seg = flat(route[next_ + 1].position - p);
      reached = glm::dot(flat(pos - p), seg) > 0.0f;
    }
    if (!reached) break;
    ++next_;
  }
  if (finished()) {
    c.brake = 1.0f;
    return;
  }

  float v = std::fabs(car.speedKmh()) / 3.6f;
  glm::vec3 target = lookAhead(pos, 6.0f + 0.35f * v);
  if (lateralOffset != 0.0f) {
    glm::vec3 from = next_ > 0 ? route[next_ - 1].position : pos;
    glm::vec2 dir = flat(route[next_].position - from);
    if (glm::length(dir) > 1e-3f) {
      dir = glm::normalize(dir);
      target += glm::vec3(dir.y, 0.0f, -dir.x) * lateralOffset;
    }
  }
  glm::vec3 fwd = car.transform().forward(), right = car.transform().right();
  glm::vec3 d = target - pos;
  float alpha = std::atan2(glm::dot(d, right), glm::dot(d, fwd));
  float ld = std::max(glm::length(flat(d)), 1.0f);
  // Pure pursuit: the wheel angle whose arc passes through the target point.
  float wheelbase = 2.6f;
  float steerDeg = glm::degrees(std::atan(2.0f * wheelbase * std::sin(alpha) / ld));
  c.steer = std::clamp(steerDeg / std::max(car.steerLimitDeg(), 1.0f), -1.0f, 1.0f);

  const float top = ownTopKmh > 0.0f ? ownTopKmh : car.maxSpeedKmh;
  const float boostTop = boostTopKmh > 0.0f ? boostTopKmh : std::max(car.maxSpeedKmh, car.boostMaxSpeedKmh);
  float wanted = plannedSpeedKmh(pos, boost ? boostTop : top, cornerShare * car.cornerAccel);
  float err = wanted - car.speedKmh();
  if (err > 0.0f)
    c.throttle = std::clamp(err / 3.0f, 0.0f, 1.0f);
  else if (err < -2.0f)
    c.brake = std::clamp(-err / 10.0f, 0.0f, 1.0f);
  c.boost = boost && wanted > top + 1.0f;

  const float dt = car.time().deltaTime;
  if (backingOut_ > 0.0f) {
    backingOut_ -= dt;
    c = CarControls{};
    c.brake = 1.0f;  // held at a standstill the brake pedal reverses
    c.steer = backOutSteer_;
    return;
  }
  // Upright with a wheel down (hung on a block counts): a car in the air or on its side is not stalled.
  const bool upright = car.transform().up().y > 0.7f && car.wheelsOnGround() >= 1;
  const bool stalled = c.throttle >= 0.5f && car.speedKmh() < 3.0f && upright;
  stalled_ = stalled ? stalled_ + dt : 0.0f;
  if (stalled_ >= stallSeconds) {
    stalled_ = 0.0f;
    backingOut_ = backOutSeconds;
    backOutSteer_ = -c.steer;
  }
}

}  // namespace engine
