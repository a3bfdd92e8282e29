/*
 * Finds which bodies are inside each trigger volume and tells both objects when one enters or
 * leaves. updateTriggers() compares the bodies touching now with the list kept from the last call
 * and only collects events. dispatchTriggers() sends them once that walk is over, so a handler
 * that adds or removes colliders cannot disturb it. Events carry handles rather than pointers,
 * because a collider may be gone before its turn.
 */
#include "engine/physics/private/PhysicsWorldImpl.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/physics/private/PhysicsMath.h"

namespace engine {

using physics::kDynamic;
using physics::kKinematic;
using physics::kTrigger;
using physics::lossyScale;

namespace {
void sendTrigger(GameObject& to, Collider& other, bool enter) {
  // Gathered first, since a handler may change the component list. Each target is checked again
  // just before its call because an earlier handler may have disabled it or destroyed the object.
  std::vector<Behaviour*> targets;
  for (auto& c : to.components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) targets.push_back(b);
  for (Behaviour* b : targets) {
    if (to.destroyed() || !b->isActiveAndEnabled()) continue;
    if (enter)
      b->onTriggerEnter(other);
    else
      b->onTriggerExit(other);
  }
}
}  // namespace

bool PhysicsWorld::Impl::addTrigger(Collider& c) {
  auto shape = c.buildShape(lossyScale(c.gameObject().transform()));
  // canMove() is what turns mesh colliders away here.
  if (!shape || !c.canMove()) {
    logError("trigger on \"", c.gameObject().name(), "\": a trigger needs a box or convex shape; ignored");
    return false;
  }
  auto t = std::make_unique<TriggerRec>();
  t->col = &c;
  t->handle = handleTo(&c);
  t->serial = nextSerial++;
  t->shape = std::move(shape);
  t->ghost = std::make_unique<btPairCachingGhostObject>();
  t->ghost->setCollisionShape(t->shape.get());
  // Contacts are still found, which touching() needs, but they push nothing.
  t->ghost->setCollisionFlags(t->ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  t->ghost->forceActivationState(DISABLE_DEACTIVATION);
  // Placed before it enters the world, so that its first broadphase box is already in the right
  // spot.
  placeTrigger(*t);
  // Static bodies are not in the mask, so they raise no trigger events.
  world.addCollisionObject(t->ghost.get(), kTrigger, kDynamic | kKinematic);
  triggers.push_back(std::move(t));
  return true;
}

void PhysicsWorld::Impl::destroyTrigger(TriggerRec* t) {
  // The ghost must leave the world before the erase below frees it together with t.
  world.removeCollisionObject(t->ghost.get());
  t->col->world_ = nullptr;
  std::erase_if(triggers, [&](auto& p) { return p.get() == t; });
}

void PhysicsWorld::Impl::placeTrigger(TriggerRec& t) {
  const Transform& tr = t.col->gameObject().transform();
  glm::quat q = tr.rotation();
  // Scaled in local space, then rotated into the world: centre (0, 0, 2) at scale 3 lies 6 units
  // along the object's own z axis.
  glm::vec3 off = q * (t.col->center * lossyScale(tr));
  t.ghost->setWorldTransform(toBt(tr.position() + off, q));
}

// Overlap by the narrow phase the world already ran this step: the ghost
// lists candidate bodies, the world's manifold for that pair says if they touch.
bool PhysicsWorld::Impl::touching(btCollisionObject* ghost, btCollisionObject* other) {
  btBroadphasePair* pair = world.getPairCache()->findPair(ghost->getBroadphaseHandle(), other->getBroadphaseHandle());
  // No pair means the bounding boxes do not overlap; no algorithm means the narrow phase has not
  // handled the pair.
  if (!pair || !pair->m_algorithm) return false;
  btManifoldArray manifolds;
  pair->m_algorithm->getAllContactManifolds(manifolds);
  // Bullet also keeps contact points for shapes that are merely close. A distance of 0.01 is a gap
  // and does not count, while 0 or -0.01 does.
  for (int i = 0; i < manifolds.size(); ++i)
    for (int p = 0; p < manifolds[i]->getNumContacts(); ++p)
      if (manifolds[i]->getContactPoint(p).getDistance() <= 0.0f) return true;
  return false;
}

std::vector<PhysicsWorld::Impl::TriggerEvent> PhysicsWorld::Impl::updateTriggers() {
  std::vector<TriggerEvent> events;
  for (auto& t : triggers) {
    std::vector<BodyRec*> now;
    btAlignedObjectArray<btCollisionObject*>& cands = t->ghost->getOverlappingPairs();
    for (int i = 0; i < cands.size(); ++i) {
      btRigidBody* b = btRigidBody::upcast(cands[i]);
      // Skips objects that are not rigid bodies or carry no record.
      if (!b || !b->getUserPointer()) continue;
      auto* r = static_cast<BodyRec*>(b->getUserPointer());
      if (r->colliders.empty() || !touching(t->ghost.get(), b)) continue;
      now.push_back(r);
    }
    // Makes the event order independent of Bullet's candidate order; the binary search below needs
    // the same ordering.
    std::sort(now.begin(), now.end(), [](BodyRec* a, BodyRec* b) { return a->serial < b->serial; });
    std::vector<TriggerRec::Inside> next;
    // Exits are queued before enters within each trigger.
    for (const auto& was : t->inside)
      if (!std::binary_search(now.begin(), now.end(), was.body,
                              [](BodyRec* a, BodyRec* b) { return a->serial < b->serial; }))
        events.push_back({t->handle, was.collider, false});
    for (BodyRec* r : now) {
      auto was = std::find_if(t->inside.begin(), t->inside.end(), [&](const auto& i) { return i.body == r; });
      if (was == t->inside.end()) {
        // The first collider at entry stands for the body and is kept, so the later exit names the
        // same one even if the body's colliders change.
        next.push_back({r, handleTo(r->colliders[0])});
        events.push_back({t->handle, next.back().collider, true});
      } else {
        next.push_back(*was);
      }
    }
    t->inside = std::move(next);
  }
  return events;
}

void PhysicsWorld::Impl::dispatchTriggers() {
  for (auto& e : updateTriggers()) {
    Collider* trig = e.trigger.get();
    Collider* other = e.other.get();
    // If either collider is gone, neither side is told.
    if (!trig || !other) continue;
    sendTrigger(trig->gameObject(), *other, e.enter);
    // Both handles are read again because the first handler may have destroyed either collider.
    if ((trig = e.trigger.get()) && (other = e.other.get())) sendTrigger(other->gameObject(), *trig, e.enter);
  }
}

}  // namespace engine
