/*
 * Builds a static Bullet triangle mesh from indexed vertices, or returns null when the indices are
 * unusable.
 */
#include "engine/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include "engine/physics/private/PhysicsMath.h"

namespace engine {
namespace {
// The BVH shape only points at its triangles; this keeps them alive with it.
class OwnedMeshShape : public btBvhTriangleMeshShape {
 public:
  // The base is initialised first and takes the raw pointer while the parameter still owns the
  // mesh; only then does ownership move to mesh_.
  explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> mesh)
      : btBvhTriangleMeshShape(mesh.get(), true), mesh_(std::move(mesh)) {}

 private:
  std::unique_ptr<btTriangleMesh> mesh_;
};
}  // namespace

std::unique_ptr<btCollisionShape> MeshCollider::buildShape(const glm::vec3& scale) const {
  if (indices.size() < 3) return nullptr;
  auto mesh = std::make_unique<btTriangleMesh>();
  // Leftover indices are ignored: 7 indices give two triangles.
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    // One index out of range rejects the whole mesh, not just its triangle.
    if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() || indices[i + 2] >= vertices.size())
      return nullptr;
    mesh->addTriangle(toBt(vertices[indices[i]] * scale), toBt(vertices[indices[i + 1]] * scale),
                      toBt(vertices[indices[i + 2]] * scale));
  }
  return std::make_unique<OwnedMeshShape>(std::move(mesh));
}

}  // namespace engine
