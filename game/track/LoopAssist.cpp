#include "game/track/LoopAssist.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Rigidbody.h"

namespace game::track {

void LoopAssist::fixedUpdate() {
  if (!car_) {
    engine::GameObject* found = runtime().findWithTag("Player");
    if (!found) return;
    car_ = found->handle();
  }
  auto* rb = car_->getComponent<engine::Rigidbody>();
  if (!rb || !rb->inWorld() || rb->isKinematic()) {
    active_ = false;
    return;
  }
  const float r = loop.radius, g = 9.81f, twoPi = 2.0f * glm::pi<float>();
  const glm::vec3 F = loop.forward, Y{0, 1, 0}, side = glm::normalize(loop.sideShift);
  const float shift = glm::length(loop.sideShift);
  glm::vec3 rel = rb->position() - loop.entry;
  float along = glm::dot(rel, F), up = rel.y, lateral = glm::dot(rel, side);
  float a = std::atan2(along, r - up);
  if (a < 0.0f) a += twoPi;
  float fromAxis = std::sqrt(along * along + (r - up) * (r - up));
  glm::vec3 v = rb->velocity();

  if (!active_) {
    // Taken in at the start of the climb, heading into the loop on its line, fast enough.
    bool onLine = std::fabs(lateral) < width * 0.5f && fromAxis > r - 2.5f && fromAxis < r + 1.0f;
    if (a > 0.02f && a < 0.6f && onLine && glm::dot(v, F) > minEntryKmh / 3.6f * 0.7f) {
      active_ = true;
      t_ = a / twoPi;
    }
    return;
  }
  t_ = std::max(t_, std::min(a / twoPi, t_ + 0.05f));
  if (a < 0.3f && t_ > 0.8f) t_ = 1.0f;
  float ideal = shift * t_;
  bool lost = std::fabs(lateral - ideal) > width || fromAxis > r + 3.0f || fromAxis < r - 5.0f;
  if (t_ >= 0.985f || lost) {
    active_ = false;
    // Out at the bottom: the body stops turning with the circle and runs on along the exit, so it
    // meets the road with all four wheels instead of still pitching up off the last arc.
    if (!lost) {
      rb->setAngularVelocity(glm::vec3(0.0f));
      rb->setVelocity(F * std::max(glm::dot(v, F), 0.0f));
    }
    return;
  }
  // Round the circle at no less than the speed that keeps a car on it, drifting sideways
  // along the helix to the exit; the surface still pushes and the wheels still drive.
  float ang = twoPi * t_;
  glm::vec3 tangent = F * std::cos(ang) + Y * std::sin(ang);
  glm::vec3 inward = glm::normalize(F * -std::sin(ang) + Y * std::cos(ang));
  float vt = std::max(glm::dot(v, tangent), 1.1f * std::sqrt(g * r * (3.0f + 2.0f * std::cos(ang))));
  float vLat = vt * shift / (twoPi * r) + std::clamp((ideal - lateral) * 2.0f, -3.0f, 3.0f);
  // Towards the radius the car's centre rides at, a little in from the surface.
  float vIn = std::clamp((fromAxis - (r - 0.6f)) * 2.0f, -2.0f, 2.0f);
  rb->setVelocity(tangent * vt + side * vLat + inward * vIn);
  // Turn the body with the circle so its wheels stay on the surface.
  glm::vec3 axis = glm::normalize(glm::cross(F, Y));
  rb->setAngularVelocity(axis * (vt / std::max(r - 0.6f, 1.0f)));
}

}  // namespace game::track
