// The convex hull of a point cloud in the object's local space (wedges,
// ramps, rounded car bodies). Moves with a Rigidbody like any solid shape.
#pragma once
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class ConvexCollider : public Collider {
 public:
  std::vector<glm::vec3> points;
  std::unique_ptr<btCollisionShape> buildShape(const glm::vec3& scale) const override;
};

}  // namespace engine
