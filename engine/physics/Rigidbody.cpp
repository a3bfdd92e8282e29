/*
 * Passes a component's settings on to its Bullet body when there is one. PhysicsWorld sets world_
 * and body_, so the code here checks them first: without a body, forces are dropped and getters
 * fall back to the Transform, the stored velocity or zero. A change of mass or of kinematic state
 * goes through a rebuild, while damping, velocity and rotation freezing go straight to the live
 * body.
 */
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/private/PhysicsMath.h"

namespace engine {

Rigidbody::~Rigidbody() {
  if (world_) world_->remove(*this);
}

void Rigidbody::onEnable() {
  if (world_) return;
  if (auto* w = PhysicsWorld::of(runtime()))
    w->add(*this);
  else
    logWarn("rigidbody on \"", gameObject().name(), "\": no PhysicsWorld service, the object will not move");
}

void Rigidbody::onDisable() {
  if (world_) world_->remove(*this);
}

void Rigidbody::onDestroy() {
  if (world_) world_->remove(*this);
}

void Rigidbody::setKinematic(bool on) {
  if (kinematic_ == on) return;
  kinematic_ = on;
  if (!inWorld()) return;
  if (!on) {
    // Leaving kinematic: the body starts from where its Transform put it, at rest.
    world_->teleport(*this, transform().position(), transform().rotation());
  }
  world_->rebuild(*this);
}

void Rigidbody::setFreezeRotation(bool on) {
  freezeRotation_ = on;
  if (body_) {
    body_->setAngularFactor(on ? 0.0f : 1.0f);
    // A zero factor only blocks new torque; spin already there must be cleared or it would go on.
    if (on) body_->setAngularVelocity(btVector3(0, 0, 0));
  }
}

void Rigidbody::setMass(float m) {
  mass = m;
  if (inWorld()) world_->rebuild(*this);
}

void Rigidbody::setDamping(float linear, float angular) {
  linearDamping = linear;
  angularDamping = angular;
  if (body_) body_->setDamping(linear, angular);
}

glm::vec3 Rigidbody::velocity() const { return body_ ? toGlm(body_->getLinearVelocity()) : pendingVelocity_; }

void Rigidbody::setVelocity(const glm::vec3& v) {
  // Kept even without a body, so velocity() can return it until one exists.
  pendingVelocity_ = v;
  if (body_ && !kinematic_) {
    body_->setLinearVelocity(toBt(v));
    // Bullet does not wake a sleeping body when its velocity is set.
    body_->activate(true);
  }
}

glm::vec3 Rigidbody::angularVelocity() const { return body_ ? toGlm(body_->getAngularVelocity()) : glm::vec3(0.0f); }

void Rigidbody::setAngularVelocity(const glm::vec3& w) {
  if (body_ && !kinematic_) body_->setAngularVelocity(toBt(w));
}

void Rigidbody::addForce(const glm::vec3& f) {
  if (body_ && !kinematic_) body_->applyCentralForce(toBt(f));
}

// Changes the velocity at once, unlike a force, which Bullet gathers for the next step: 10 on a
// mass of 2 adds 5.
void Rigidbody::addImpulse(const glm::vec3& j) {
  if (body_ && !kinematic_) body_->applyCentralImpulse(toBt(j));
}

glm::vec3 Rigidbody::position() const {
  if (!body_) return transform().position();
  const btTransform& t = body_->getWorldTransform();
  // Takes off the centre of mass offset the body was built with, turned by its current rotation.
  return toGlm(t.getOrigin()) - toGlm(t.getRotation()) * bodyCom_;
}

glm::quat Rigidbody::rotation() const {
  return body_ ? toGlm(body_->getWorldTransform().getRotation()) : transform().rotation();
}

void Rigidbody::teleport(const glm::vec3& position, const glm::quat& rotation) {
  transform().setPosition(position);
  transform().setRotation(rotation);
  pendingVelocity_ = glm::vec3(0.0f);
  if (inWorld()) world_->teleport(*this, position, rotation);
}

}  // namespace engine
