// The shape of an object for the physics world: solid, or a trigger volume
// that reports enter/exit to the behaviours of both objects. Added to an
// object by its builder; the PhysicsWorld service turns it into Bullet
// objects while it is enabled. Subclasses only describe the shape.
#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

class btCollisionShape;

namespace engine {

class PhysicsWorld;
class Rigidbody;

class Collider : public Behaviour {
 public:
  ~Collider() override;

  // Set these before the object wakes; call refresh() after changing a live one.
  bool isTrigger = false;
  glm::vec3 center{0.0f};  // offset from the object's origin, in its local space
  float friction = 0.8f;
  float restitution = 0.0f;

  void refresh();
  bool registered() const { return world_ != nullptr; }
  Rigidbody* attachedRigidbody() const;

  // The Bullet shape with the object's world scale already applied.
  virtual std::unique_ptr<btCollisionShape> buildShape(const glm::vec3& scale) const = 0;
  // Triangle meshes can only be static geometry.
  virtual bool canMove() const { return true; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
};

}  // namespace engine
