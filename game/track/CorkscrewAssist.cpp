#include "game/track/CorkscrewAssist.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"

namespace game::track {

void CorkscrewAssist::fixedUpdate() {
  if (!active_) riding_ = false;
  active_ = false;
  if (!car_) {
    engine::GameObject* found = runtime().findWithTag("Player");
    if (!found) return;
    car_ = found->handle();
  }
  auto* rb = car_->getComponent<engine::Rigidbody>();
  if (!rb || !rb->inWorld() || rb->isKinematic()) return;
  const CorkscrewSection& cs = section;
  const glm::vec3 F = cs.forward, Y{0, 1, 0};
  const glm::vec3 rel = rb->position() - cs.entry;
  const float along = glm::dot(rel, F);
  if (along < 0.0f || along > cs.length) return;
  const float t = along / cs.length;
  glm::vec3 right, up;
  cs.frameAt(t, right, up);
  const float lateral = glm::dot(rel, right), above = glm::dot(rel, up);
  glm::vec3 v = rb->velocity();
  const float vF = glm::dot(v, F);
  // Off the road's side, fallen away from it or crawling: the road lets go.
  if (std::fabs(lateral) > cs.width * 0.5f + 1.0f || above > 3.5f || above < -1.0f || vF < minKmh / 3.6f) return;
  active_ = true;
  const float dt = time().fixedDeltaTime, g = 9.81f;
  // The road turns about the line at `spin` rad/s for this speed (about +F; positive roll is clockwise).
  const float spin = -glm::radians(cs.rollPerMetre(t)) * vF;
  // The car rides the road's frame: what it moves across and off the road is kept as the frame turns,
  // and the frame carries it round the line. (F x right = up, F x up = -right.)
  float vAcross = glm::dot(v, right) + spin * above, vOff = glm::dot(v, up) - spin * lateral;
  // Gravity towards the road instead of the world's floor: on the road's frame the car drives a flat road.
  vOff -= g * dt;
  // Fast through the twist the body lifts off it: back down to ride height, as a car's springs would hold it.
  if (!riding_) ride_ = above;  // the car's own ride height, as it came on
  riding_ = true;
  if (above > ride_ + 0.12f) vOff = std::min(vOff, -(above - ride_) * 4.0f);
  // Drifted towards an edge: eased back to the line, as a camber would.
  vAcross += (std::clamp(-lateral, -2.0f, 2.0f) * 0.8f - vAcross) * std::min(1.0f, 2.0f * dt);
  v = F * vF + right * vAcross + up * vOff + spin * (up * lateral - right * above);
  // The world's gravity is applied by the physics step after this: cancel it here.
  v += Y * (g * dt);
  rb->setVelocity(v);
  // The body rolls with the road, at the road's rate for the car's speed, and squares up on it.
  const glm::quat q = rb->rotation();
  glm::vec3 carUp = q * glm::vec3(0, 1, 0);
  carUp -= F * glm::dot(carUp, F);
  float err = 0.0f;
  if (glm::length(carUp) > 1e-3f) {
    carUp = glm::normalize(carUp);
    err = std::atan2(glm::dot(glm::cross(carUp, up), F), glm::dot(carUp, up));
  }
  glm::vec3 w = rb->angularVelocity();
  w += F * (spin + 6.0f * err - glm::dot(w, F));
  // Nose kept down the line: the road is straight, and a car swung across it at speed spins off.
  const glm::vec3 nose = q * glm::vec3(0, 0, 1);
  const float yaw = std::atan2(glm::dot(nose, right), glm::dot(nose, F));
  w += up * (-3.0f * yaw - glm::dot(w, up));
  rb->setAngularVelocity(w);
}

}  // namespace game::track
