/*
 * Keeps a collider registered with the physics world while it is enabled. A non-null world_ means
 * registered, and testing it first makes repeated or overlapping disable, destroy and destructor
 * calls harmless.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Collider::~Collider() {
  if (world_) world_->remove(*this);
}

void Collider::onEnable() {
  if (world_) return;
  if (auto* w = PhysicsWorld::of(runtime())) {
    w->add(*this);
  } else {
    logWarn("collider on \"", gameObject().name(), "\": no PhysicsWorld service, the object has no physics");
  }
}

void Collider::onDisable() {
  if (world_) world_->remove(*this);
}

void Collider::onDestroy() {
  if (world_) world_->remove(*this);
}

void Collider::refresh() {
  if (!world_) return;
  // Copied first because removal clears world_, which add() would still need.
  PhysicsWorld* w = world_;
  w->remove(*this);
  w->add(*this);
}

Rigidbody* Collider::attachedRigidbody() const { return gameObject().getComponent<Rigidbody>(); }

}  // namespace engine
