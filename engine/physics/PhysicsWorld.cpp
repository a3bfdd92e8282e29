/*
 * Runs the Bullet world: solid ray tests, the fixed step, and the coming and going of colliders.
 * Each step copies kinematic and trigger poses from the Transforms into Bullet, simulates, writes
 * dynamic poses back and then reports trigger events. Between steps only a draw pose is
 * extrapolated, from the velocities and duration of the last step. Records hold plain pointers to
 * colliders and objects, so these must be removed before they die.
 */
#include "engine/physics/PhysicsWorld.h"

#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/private/PhysicsMath.h"
#include "engine/physics/private/PhysicsWorldImpl.h"

namespace engine {
namespace physics {

// Bullet's convex ray cast loses precision on very long boxes (a 1 km road
// slab lets wheel rays slip through now and then), so boxes get the exact
// slab test and every other shape Bullet's own.
struct SolidRayBroadphase : btBroadphaseRayCallback {
  SolidRayBroadphase(const btVector3& from, const btVector3& to, SolidRayCallback& result)
      : from(from), to(to), result(result) {
    // Bullet's tree walk reads these base fields: inverse direction and signs for its bounding box
    // tests, and the ray's length as the farthest distance. A zero component gets a huge inverse
    // instead of a division by zero.
    btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0;
    }
    m_lambda_max = dir.dot(to - from);
    fromT.setIdentity();
    fromT.setOrigin(from);
    toT.setIdentity();
    toT.setOrigin(to);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (result.m_closestHitFraction == btScalar(0)) return false;
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!result.needsCollision(obj->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = obj->getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE)
      boxTest(obj, static_cast<const btBoxShape*>(shape));
    else
      btCollisionWorld::rayTestSingle(fromT, toT, obj, shape, obj->getWorldTransform(), result);
    return true;
  }

  // Works in the box's own space, where each axis gives the range of ray fractions between two
  // parallel faces; the ray is inside the box where all three ranges overlap. With half extent 1,
  // a ray along x from -3 to 1 has d = 4, so it enters at (-1 + 3) / 4 = 0.5, leaves at (1 + 3) /
  // 4 = 1, and the hit normal is -x.
  void boxTest(const btCollisionObject* obj, const btBoxShape* box) {
    const btTransform& t = obj->getWorldTransform();
    btTransform inv = t.inverse();
    btVector3 a = inv * from, b = inv * to, d = b - a;
    btVector3 h = box->getHalfExtentsWithMargin();
    btScalar enter = 0, leave = 1;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
      // Parallel to these faces, where dividing would blow up: the ray either misses outright or
      // this axis sets no limit.
      if (btFabs(d[i]) < btScalar(1e-9)) {
        if (a[i] < -h[i] || a[i] > h[i]) return;
        continue;
      }
      btScalar t0 = (-h[i] - a[i]) / d[i], t1 = (h[i] - a[i]) / d[i];
      btScalar s = -1;
      // Travelling towards negative, the ray meets the positive face first, so the normal flips
      // too.
      if (t0 > t1) {
        std::swap(t0, t1);
        s = 1;
      }
      if (t0 > enter) {
        enter = t0;
        axis = i;
        sign = s;
      }
      leave = std::min(leave, t1);
      if (enter > leave) return;
    }
    if (axis < 0 || enter >= result.m_closestHitFraction) return;  // starts inside, or farther than a hit
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    // The normal is turned to world space here, and true tells the callback not to turn it again.
    btCollisionWorld::LocalRayResult hit(obj, nullptr, t.getBasis() * n, enter);
    result.addSingleResult(hit, true);
  }

  btVector3 from, to;
  btTransform fromT, toT;
  SolidRayCallback& result;
};

void solidRayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to, SolidRayCallback& cb) {
  SolidRayBroadphase bp(from, to, cb);
  world.getBroadphase()->rayTest(from, to, bp);
}

}  // namespace physics

using physics::SolidRayCallback;
using physics::solidRayTest;

// Without this callback Bullet would not fill the ghost objects' own pair caches, and triggers
// would find no candidates.
PhysicsWorld::Impl::Impl() { broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback); }
PhysicsWorld::Impl::~Impl() = default;

PhysicsWorld::PhysicsWorld(const glm::vec3& gravity) : impl_(std::make_unique<Impl>()) { setGravity(gravity); }

// Each destroy call must take its record out of the list, or these loops would not end. Triggers
// go first because their inside lists point at body records.
PhysicsWorld::~PhysicsWorld() {
  while (!impl_->triggers.empty()) impl_->destroyTrigger(impl_->triggers.back().get());
  while (!impl_->bodies.empty()) impl_->destroyBody(impl_->bodies.back().get());
}

PhysicsWorld& PhysicsWorld::install(Runtime& rt, const glm::vec3& gravity) {
  auto w = std::make_shared<PhysicsWorld>(gravity);
  PhysicsWorld& ref = *w;
  rt.setService<PhysicsWorld>(w);
  rt.addSubsystem(&ref);
  return ref;
}

PhysicsWorld* PhysicsWorld::of(const Runtime& rt) { return rt.service<PhysicsWorld>(); }

void PhysicsWorld::setGravity(const glm::vec3& g) { impl_->world.setGravity(toBt(g)); }
glm::vec3 PhysicsWorld::gravity() const { return toGlm(impl_->world.getGravity()); }
std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }
std::size_t PhysicsWorld::triggerCount() const { return impl_->triggers.size(); }
std::uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }
btDiscreteDynamicsWorld& PhysicsWorld::bullet() { return impl_->world; }

std::optional<RaycastHit> PhysicsWorld::raycast(const glm::vec3& from, const glm::vec3& to,
                                                const GameObject* ignore) const {
  const btCollisionObject* skip = nullptr;
  if (ignore)
    if (auto* r = impl_->find(*ignore); r && r->body) skip = r->body.get();
  SolidRayCallback cb(toBt(from), toBt(to), skip);
  solidRayTest(impl_->world, toBt(from), toBt(to), cb);
  if (!cb.hasHit()) return std::nullopt;
  RaycastHit hit;
  hit.point = toGlm(cb.m_hitPointWorld);
  hit.normal = glm::normalize(toGlm(cb.m_hitNormalWorld));
  // The fraction runs from 0 to 1 along the ray: 0.25 of a 10 unit ray is a distance of 2.5.
  hit.distance = glm::length(to - from) * float(cb.m_closestHitFraction);
  if (auto* r = static_cast<Impl::BodyRec*>(cb.m_collisionObject->getUserPointer()); r && !r->colliders.empty())
    hit.collider = r->colliders[0];
  return hit;
}

void PhysicsWorld::fixedStep(Runtime&, float dt) {
  if (dt <= 0.0f) return;
  Impl& m = *impl_;
  for (auto& r : m.bodies)
    if (r->rb && r->rb->isKinematic() && r->body) r->body->setWorldTransform(m.objectToBody(*r->obj, r->com));
  for (auto& t : m.triggers) m.placeTrigger(*t);

  // One Bullet step of exactly dt: no internal accumulator, so the same inputs give the same states.
  m.world.stepSimulation(dt, 0, dt);
  m.lastDt = dt;
  ++m.steps;

  for (auto& r : m.bodies)
    if (r->dynamic()) m.writeBack(*r, r->body->getWorldTransform());

  m.dispatchTriggers();
}

// Between steps the drawn pose runs ahead on the body's velocity (as Bullet's
// own motion states do). Only the drawing sees it: the Transform keeps the
// physics pose, so children (a car's trigger), gameplay and the next step
// read where the body really is, windowed or headless alike.
void PhysicsWorld::afterFixedSteps(Runtime&, float alpha) {
  Impl& m = *impl_;
  for (auto& r : m.bodies) {
    if (!r->dynamic()) continue;
    Transform& t = r->obj->transform();
    if (alpha <= 1e-4f) {
      t.clearDrawPose();
      continue;
    }
    btTransform out;
    // Alpha is a share of the last step: 0.5 after a step of 1/60 s predicts 1/120 s ahead.
    btTransformUtil::integrateTransform(r->body->getWorldTransform(), r->body->getLinearVelocity(),
                                        r->body->getAngularVelocity(), alpha * m.lastDt, out);
    glm::quat q = toGlm(out.getRotation());
    // Bullet's origin is the centre of mass, so the rotated offset comes off to give the object's
    // origin: with com y at -0.5 and no rotation, a body at y 1 is drawn at 1.5.
    t.setDrawPose(toGlm(out.getOrigin()) - q * r->com, q);
  }
}

void PhysicsWorld::sceneUnloading(Runtime& rt) {
  Impl& m = *impl_;
  // Collected first, because destroying a record changes the list being walked.
  std::vector<Impl::TriggerRec*> deadTriggers;
  for (auto& t : m.triggers)
    if (!rt.survivesLoads(t->col->gameObject())) deadTriggers.push_back(t.get());
  for (auto* t : deadTriggers) m.destroyTrigger(t);
  std::vector<Impl::BodyRec*> deadBodies;
  for (auto& r : m.bodies)
    if (!rt.survivesLoads(*r->obj)) deadBodies.push_back(r.get());
  for (auto* r : deadBodies) m.destroyBody(r);
}

void PhysicsWorld::add(Collider& c) {
  Impl& m = *impl_;
  if (c.world_) return;
  c.world_ = this;
  if (c.isTrigger) {
    // world_ was set beforehand; clearing it on failure lets the collider be added again later.
    if (!m.addTrigger(c)) c.world_ = nullptr;
    return;
  }
  Impl::BodyRec& r = m.findOrCreate(c.gameObject());
  r.colliders.push_back(&c);
  m.rebuild(r);
}

void PhysicsWorld::remove(Collider& c) {
  Impl& m = *impl_;
  if (c.world_ != this) return;
  c.world_ = nullptr;
  if (c.isTrigger) {
    for (auto& t : m.triggers)
      if (t->col == &c) {
        // Put back so that destroyTrigger finds the collider still belonging to this world.
        c.world_ = this;
        m.destroyTrigger(t.get());
        return;
      }
    return;
  }
  if (Impl::BodyRec* r = m.find(c.gameObject())) {
    std::erase(r->colliders, &c);
    m.rebuild(*r);  // may delete r
  }
}

}  // namespace engine
