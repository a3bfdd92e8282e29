#include "engine/vehicle/ChaseCamera.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/vehicle/CarCameraSettings.h"

namespace engine {

void ChaseCamera::setTarget(GameObject* car) {
  target_ = car ? car->handle() : Handle<GameObject>{};
  if (!car) return;
  if (auto* s = car->getComponent<CarCameraSettings>()) {
    distance = s->chaseDistance;
    height = s->height;
  }
  snap();
}

float ChaseCamera::currentDistance() const {
  GameObject* t = target_.get();
  if (!t) return 0.0f;
  glm::vec3 d = t->transform().drawPosition() - transform().position();
  return std::sqrt(d.x * d.x + d.z * d.z);
}

glm::vec3 ChaseCamera::wantedOffset() const { return -heading_ * distance + glm::vec3(0.0f, height, 0.0f); }

glm::vec3 ChaseCamera::anchor() const {
  glm::vec3 p = target_->transform().drawPosition();
  return {p.x, followY_, p.z};
}

void ChaseCamera::snap() {
  GameObject* t = target_.get();
  if (!t) return;
  glm::vec3 f = t->transform().drawRotation() * glm::vec3(0, 0, 1);
  if (f.x * f.x + f.z * f.z > 1e-4f) heading_ = glm::normalize(glm::vec3(f.x, 0.0f, f.z));
  offset_ = wantedOffset();
  followY_ = t->transform().drawPosition().y;
  transform().setPosition(anchor() + offset_);
  lateUpdate();
}

void ChaseCamera::start() {
  if (target_) snap();
}

// The camera follows the car as it is drawn (a little ahead of its physics
// pose between steps), so the car does not shake in the picture.
void ChaseCamera::lateUpdate() {
  GameObject* t = target_.get();
  if (!t) return;
  float dt = time().deltaTime;
  float k = 1.0f - std::exp(-smoothing * dt);
  // Heading follows the car's nose on the ground plane; a car pointing
  // straight up or down mid-flip keeps the last one.
  glm::vec3 f = t->transform().drawRotation() * glm::vec3(0, 0, 1);
  if (f.x * f.x + f.z * f.z > 1e-4f) {
    glm::vec3 h = glm::normalize(glm::vec3(f.x, 0.0f, f.z));
    glm::vec3 mixed = heading_ + (h - heading_) * k;
    if (glm::dot(mixed, mixed) > 1e-6f) heading_ = glm::normalize(mixed);
  }
  // The camera rides with the car and eases only its offset (turns, a new
  // distance) and the car's height (bumps, landings), so speed adds no lag.
  offset_ += (wantedOffset() - offset_) * k;
  followY_ += (t->transform().drawPosition().y - followY_) * k;
  glm::vec3 pos = anchor() + offset_;
  transform().setPosition(pos);
  glm::vec3 look = t->transform().drawPosition() + glm::vec3(0.0f, lookHeight, 0.0f) - pos;
  if (glm::dot(look, look) > 1e-6f)
    transform().setRotation(glm::quatLookAtLH(glm::normalize(look), glm::vec3(0, 1, 0)));
}

}  // namespace engine
