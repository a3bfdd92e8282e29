/*
 * Builds a Bullet convex hull from the scaled points.
 */
#include "engine/physics/ConvexCollider.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include "engine/physics/private/PhysicsMath.h"

namespace engine {

std::unique_ptr<btCollisionShape> ConvexCollider::buildShape(const glm::vec3& scale) const {
  auto hull = std::make_unique<btConvexHullShape>();
  // Passing false skips the bounds update per point; recalcLocalAabb() does it once afterwards.
  for (const glm::vec3& p : points) hull->addPoint(toBt(p * scale), false);
  hull->recalcLocalAabb();
  return hull;
}

}  // namespace engine
