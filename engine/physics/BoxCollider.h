// A box of the given full size, centred on Collider::center. The common
// shape for road strips, walls, car bodies and trigger zones.
#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};
  std::unique_ptr<btCollisionShape> buildShape(const glm::vec3& scale) const override;
};

}  // namespace engine
