// Static triangle geometry (terrain, loops, built track pieces). Bullet only
// collides moving shapes against it, so it never moves: an object with a
// Rigidbody should use box or convex colliders instead.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider : public Collider {
 public:
  std::vector<glm::vec3> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
  std::unique_ptr<btCollisionShape> buildShape(const glm::vec3& scale) const override;
  bool canMove() const override { return false; }
};

}  // namespace engine
