#include "game/race/BoostPad.h"

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void BoostPad::onTriggerEnter(engine::Collider& other) {
  engine::GameObject& o = other.gameObject();
  if (!o.compareTag("Player")) return;
  auto* rb = o.getComponent<engine::Rigidbody>();
  if (!rb || rb->isKinematic()) return;
  const glm::vec3 f = transform().forward();
  const glm::vec3 v = rb->velocity();
  // A car reversing over the pad is not thrown the other way.
  if (glm::dot(v, f) < 0.0f) return;
  rb->setVelocity(v + f * (pushKmh / 3.6f));
  ++pushes;
}

}  // namespace game
