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
  line_ = level.centreLine;
  // On a wall ride (a bend banked steeply) the car is asked no more sideways pull than the wall
  // can take at its ends, where the bank winds back to flat and a car going harder is thrown off
  // it: a driver who holds the road better still gains, but only up to that.
  constexpr float kWallBank = 0.26f;  // sin of 15 degrees
  constexpr float kWallAccel = 8.0f;  // m/s^2
  std::vector<engine::RoutePoint> route = level.route;
  for (std::size_t i = 1; i + 1 < route.size(); ++i) {
    const glm::vec3 p = route[i].position;
    const TrackSample* at = nullptr;
    float nearest = 1e30f;
    for (const TrackSample& t : line_) {
      const float d = glm::length(t.position - p);
      if (d < nearest) {
        nearest = d;
        at = &t;
      }
    }
    if (!at || nearest > 4.0f || std::fabs(at->right.y) < kWallBank) continue;
    const glm::vec2 a(p.x - route[i - 1].position.x, p.z - route[i - 1].position.z);
    const glm::vec2 b(route[i + 1].position.x - p.x, route[i + 1].position.z - p.z);
    const float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-3f || lb < 1e-3f) continue;
    const float turn = std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f));
    if (turn < 0.01f) continue;
    const float radius = std::min(la, lb) / (2.0f * std::tan(turn * 0.5f));
    const float cap = std::sqrt(kWallAccel * radius) * 3.6f;
    route[i].speedKmh = route[i].speedKmh > 0.0f ? std::min(route[i].speedKmh, cap) : cap;
  }
  setTrack(std::move(route), level.loops, width);
}

void TrackPilot::watch(const SlidingBlock& block) {
  Watched w;
  w.block = block;
  w.block.across = glm::normalize(glm::vec3(block.across.x, 0.0f, block.across.z));
  w.centre = block.home;
  w.roadHalf = width_ * 0.5f;
  float nearest = 1e30f;
  for (const TrackSample& t : line_) {
    float d = glm::length(t.position - block.home);
    if (d < nearest) {
      nearest = d;
      w.centre = t.position;
      w.roadHalf = t.width * 0.5f;
      w.sample = std::size_t(&t - line_.data());
    }
  }
  blocks_.push_back(w);
}

float slideOffsetAfter(float offset, bool rising, float travel, float speed, float t) {
  if (travel <= 0.0f) return 0.0f;
  const float span = 4.0f * travel;
  float u = rising ? offset + travel : 3.0f * travel - offset;
  u = std::fmod(u + speed * t, span);
  if (u < 0.0f) u += span;
  return u < 2.0f * travel ? u - travel : 3.0f * travel - u;
}

float clearLineAcross(const std::vector<LineConstraint>& ahead, float limit, float current) {
  float best = current, bestCost = 1e30f, bestRoom = -1e30f, roomiest = current;
  for (float x = -limit; x <= limit + 1e-3f; x += 0.1f) {
    float room = 1e30f;
    for (const LineConstraint& a : ahead)
      room = std::min(room, a.deck ? a.half - std::fabs(x - a.at) : std::fabs(x - a.at) - a.half);
    if (room > bestRoom) {
      bestRoom = room;
      roomiest = x;
    }
    if (room < 0.0f) continue;
    // Near the line it holds (no weaving) and, other things equal, near the middle.
    const float cost = std::fabs(x - current) + 0.3f * std::fabs(x);
    if (cost < bestCost) {
      bestCost = cost;
      best = x;
    }
  }
  return bestCost < 1e30f ? best : roomiest;
}

float TrackPilot::clearLine(const engine::CarController& car) {
  constexpr float kMargin = 0.3f;  // air between the car and a block
  // Far enough ahead that the car is on its line before a ramp that leads to the blocks: in the
  // air it cannot change it.
  constexpr float kLookSeconds = 5.0f;
  float carHalf = 0.5f;
  for (const engine::WheelSetup& w : car.setup.wheels)
    carHalf = std::max(carHalf, std::fabs(w.position.x) + car.setup.wheelWidth * 0.5f + 0.1f);
  const glm::vec3 pos = car.transform().position();
  glm::vec3 fwd = car.transform().forward();
  fwd.y = 0.0f;
  if (glm::length(fwd) < 1e-3f) return 0.0f;
  fwd = glm::normalize(fwd);
  const float v = std::max(std::fabs(car.speedKmh()) / 3.6f, 3.0f);
  // The blocks ahead: where each will be when the car is beside it.
  std::vector<LineConstraint> ahead;
  // The car's place on the centre line: the line it takes must fit the road from here to the block.
  std::size_t here = 0;
  float nearest = 1e30f;
  for (std::size_t i = 0; i < line_.size(); ++i) {
    const float dd = glm::length(line_[i].position - pos);
    if (dd < nearest) {
      nearest = dd;
      here = i;
    }
  }
  float roadHalf = line_.empty() ? width_ * 0.5f : line_[here].width * 0.5f;
  for (Watched& w : blocks_) {
    engine::GameObject* o = w.block.object.get();
    if (!o) continue;
    const glm::vec3 now = o->transform().position();
    const float offset = glm::dot(now - w.block.home, w.block.across);
    const bool rising = w.seen ? offset >= w.lastOffset : true;
    w.lastOffset = offset;
    w.seen = true;
    const glm::vec3 rel = w.block.home - pos;
    if (std::fabs(rel.y) > 5.0f) continue;
    const float d = glm::dot(rel, fwd);
    if (d < -w.block.halfLength - 2.5f || d / v > kLookSeconds) continue;
    const float t = std::max(d - w.block.halfLength - 2.0f, 0.0f) / v;
    const float predicted = slideOffsetAfter(offset, rising, w.block.travel, w.block.speed, t);
    const glm::vec3 centre = w.block.home + w.block.across * predicted;
    const float across = glm::dot(centre - w.centre, w.block.across);
    if (w.block.deck)
      ahead.push_back({across, std::max(w.block.halfWidth - carHalf - kMargin, 0.0f), true});
    else
      ahead.push_back({across, w.block.halfWidth + carHalf + kMargin, false});
    for (std::size_t i = std::min(here, w.sample); i <= std::max(here, w.sample) && i < line_.size(); ++i)
      if (line_[i].solid) roadHalf = std::min(roadHalf, line_[i].width * 0.5f);
    roadHalf = std::min(roadHalf, w.roadHalf);
  }
  // On a banked bend or wall the car holds the middle: moving over there climbs the wall.
  if (ahead.empty() || (!line_.empty() && std::fabs(line_[here].right.y) > 0.1f)) return 0.0f;
  // The line across the road that keeps clear of them all, nearest the one the car holds.
  return clearLineAcross(ahead, std::max(roadHalf - carHalf - 0.2f, 0.0f), lateral_);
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
  // The line moves over towards the gap a little at a time, as a hand on the wheel does.
  const float want = clearLine(car);
  const float step = car.wheelsOnGround() > 0 ? 3.0f * car.runtime().time().deltaTime : 0.0f;
  lateral_ += std::clamp(want - lateral_, -step, step);
  pilot_.lateralOffset = lateral_;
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
