// Makes an object a moving body of the physics world: dynamic (Bullet moves
// it and writes its Transform) or kinematic (it follows its Transform and
// pushes dynamic bodies). Its shape comes from the colliders on the same
// object; the PhysicsWorld service owns the Bullet body.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"

class btRigidBody;

namespace engine {

class PhysicsWorld;

class Rigidbody : public Behaviour {
 public:
  ~Rigidbody() override;

  // Read when the body is built; use the setters to change a live body.
  float mass = 1.0f;
  float linearDamping = 0.0f;
  float angularDamping = 0.05f;
  glm::vec3 centerOfMass{0.0f};  // local offset; a low one keeps cars on their wheels

  bool isKinematic() const { return kinematic_; }
  // Switching either way stops the body, so a kinematic move never becomes a launch.
  void setKinematic(bool on);
  bool freezeRotation() const { return freezeRotation_; }
  void setFreezeRotation(bool on);
  void setMass(float m);
  void setDamping(float linear, float angular);

  glm::vec3 velocity() const;
  void setVelocity(const glm::vec3& v);
  glm::vec3 angularVelocity() const;
  void setAngularVelocity(const glm::vec3& w);
  void addForce(const glm::vec3& f);
  void addImpulse(const glm::vec3& j);

  // The pose of the last physics step (the Transform may show it extrapolated for drawing).
  glm::vec3 position() const;
  glm::quat rotation() const;
  // Moves the body at once with no velocity and no sweep through what lies between.
  void teleport(const glm::vec3& position, const glm::quat& rotation);

  bool inWorld() const { return world_ != nullptr && body_ != nullptr; }
  btRigidBody* bulletBody() const { return body_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  btRigidBody* body_ = nullptr;  // owned by the world
  bool kinematic_ = false;
  bool freezeRotation_ = false;
  glm::vec3 pendingVelocity_{0.0f};
  glm::vec3 bodyCom_{0.0f};  // centre of mass as built, in world scale
};

}  // namespace engine
