/*
 * Turns the box's size and the object's scale into a Bullet box shape.
 */
#include "engine/physics/BoxCollider.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include "engine/physics/private/PhysicsMath.h"

namespace engine {

std::unique_ptr<btCollisionShape> BoxCollider::buildShape(const glm::vec3& scale) const {
  // Bullet takes half extents; abs keeps them positive under a mirroring scale.
  return std::make_unique<btBoxShape>(toBt(glm::abs(size * scale) * 0.5f));
}

}  // namespace engine
