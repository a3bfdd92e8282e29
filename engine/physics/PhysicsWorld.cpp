#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsMath.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace {

// Collision groups. Static geometry only meets moving bodies; triggers only
// see moving bodies (a trigger touching the road is no event).
constexpr int kDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kStatic = btBroadphaseProxy::StaticFilter;
constexpr int kKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kTrigger = btBroadphaseProxy::SensorTrigger;

glm::vec3 lossyScale(const Transform& t) {
  glm::mat4 m = t.worldMatrix();
  return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

// Closest hit that skips triggers and one object (a car's own chassis).
struct SolidRayCallback : btCollisionWorld::ClosestRayResultCallback {
  SolidRayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* skip)
      : ClosestRayResultCallback(from, to), skip(skip) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == skip || !o->hasContactResponse()) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  const btCollisionObject* skip;
};

// Bullet's convex ray cast loses precision on very long boxes (a 1 km road
// slab lets wheel rays slip through now and then), so boxes get the exact
// slab test and every other shape Bullet's own.
struct SolidRayBroadphase : btBroadphaseRayCallback {
  SolidRayBroadphase(const btVector3& from, const btVector3& to, SolidRayCallback& result)
      : from(from), to(to), result(result) {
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

  void boxTest(const btCollisionObject* obj, const btBoxShape* box) {
    const btTransform& t = obj->getWorldTransform();
    btTransform inv = t.inverse();
    btVector3 a = inv * from, b = inv * to, d = b - a;
    btVector3 h = box->getHalfExtentsWithMargin();
    btScalar enter = 0, leave = 1;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
      if (btFabs(d[i]) < btScalar(1e-9)) {
        if (a[i] < -h[i] || a[i] > h[i]) return;
        continue;
      }
      btScalar t0 = (-h[i] - a[i]) / d[i], t1 = (h[i] - a[i]) / d[i];
      btScalar s = -1;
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

// Bullet's default vehicle raycaster stops at trigger volumes, which would
// lift the wheels off the road inside every checkpoint.
class SolidVehicleRaycaster : public btVehicleRaycaster {
 public:
  SolidVehicleRaycaster(btDynamicsWorld* world, const btCollisionObject* self) : world_(world), self_(self) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    SolidRayCallback cb(from, to, self_);
    solidRayTest(*world_, from, to, cb);
    if (!cb.hasHit()) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
    if (!body) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btRigidBody*>(body);
  }

 private:
  btDynamicsWorld* world_;
  const btCollisionObject* self_;
};

}  // namespace

struct PhysicsWorld::Impl {
  struct BodyRec {
    GameObject* obj = nullptr;
    std::uint64_t serial = 0;
    Rigidbody* rb = nullptr;
    std::vector<Collider*> colliders;  // solid ones, in the order they were enabled
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::unique_ptr<btRigidBody> body;
    glm::vec3 com{0.0f};
    bool dynamic() const { return rb && !rb->isKinematic() && body; }
  };
  struct TriggerRec {
    Collider* col = nullptr;
    Handle<Collider> handle;
    std::uint64_t serial = 0;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btPairCachingGhostObject> ghost;
    // Sorted by serial. The collider named at entry is named again at exit: by then the body
    // may have lost that collider, or all of them.
    struct Inside {
      BodyRec* body;
      Handle<Collider> collider;
    };
    std::vector<Inside> inside;
  };
  struct VehicleRec {
    BodyRec* owner = nullptr;
    std::unique_ptr<SolidVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::function<void()> onDropped;
  };

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btGhostPairCallback ghostCallback;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<std::unique_ptr<BodyRec>> bodies;  // registration order keeps steps deterministic
  std::unordered_map<const GameObject*, BodyRec*> byObject;
  std::vector<std::unique_ptr<TriggerRec>> triggers;
  std::vector<std::unique_ptr<VehicleRec>> vehicles;
  std::uint64_t nextSerial = 1;
  std::uint64_t steps = 0;
  float lastDt = 1.0f / 60.0f;

  Impl() { broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback); }

  BodyRec* find(const GameObject& o) const {
    auto it = byObject.find(&o);
    return it == byObject.end() ? nullptr : it->second;
  }

  BodyRec& findOrCreate(GameObject& o) {
    if (BodyRec* r = find(o)) return *r;
    auto rec = std::make_unique<BodyRec>();
    rec->obj = &o;
    rec->serial = nextSerial++;
    BodyRec& ref = *rec;
    bodies.push_back(std::move(rec));
    byObject[&o] = &ref;
    return ref;
  }

  btTransform objectToBody(const GameObject& o, const glm::vec3& com) const {
    const Transform& t = o.transform();
    glm::quat r = t.rotation();
    return toBt(t.position() + r * com, r);
  }

  void writeBack(BodyRec& r, const btTransform& bt) {
    glm::quat q = toGlm(bt.getRotation());
    r.obj->transform().setPosition(toGlm(bt.getOrigin()) - q * r.com);
    r.obj->transform().setRotation(q);
  }

  void dropVehiclesOf(BodyRec* r) {
    for (auto it = vehicles.begin(); it != vehicles.end();) {
      if ((*it)->owner == r) {
        world.removeAction((*it)->vehicle.get());
        auto cb = std::move((*it)->onDropped);
        it = vehicles.erase(it);
        if (cb) cb();
      } else {
        ++it;
      }
    }
  }

  void destroyBody(BodyRec* r) {
    dropVehiclesOf(r);
    for (auto& t : triggers) std::erase_if(t->inside, [&](const TriggerRec::Inside& i) { return i.body == r; });
    if (r->body) world.removeRigidBody(r->body.get());
    if (r->rb) {
      r->rb->body_ = nullptr;
      r->rb->world_ = nullptr;
    }
    for (Collider* c : r->colliders) c->world_ = nullptr;
    byObject.erase(r->obj);
    std::erase_if(bodies, [&](auto& p) { return p.get() == r; });
  }

  void destroyTrigger(TriggerRec* t) {
    world.removeCollisionObject(t->ghost.get());
    t->col->world_ = nullptr;
    std::erase_if(triggers, [&](auto& p) { return p.get() == t; });
  }

  // (Re)creates the Bullet body from the object's current colliders and
  // Rigidbody. The btRigidBody itself survives, so vehicles keep pointing at it.
  void rebuild(BodyRec& r) {
    if (r.colliders.empty() && !r.rb) {
      destroyBody(&r);
      return;
    }
    bool hadBody = bool(r.body);
    btTransform kept = hadBody ? r.body->getWorldTransform() : btTransform::getIdentity();
    if (hadBody) world.removeRigidBody(r.body.get());

    bool canMove = std::all_of(r.colliders.begin(), r.colliders.end(), [](Collider* c) { return c->canMove(); });
    Rigidbody* rb = canMove ? r.rb : nullptr;
    if (r.rb && !canMove)
      logWarn("object \"", r.obj->name(), "\": a mesh collider cannot move; its Rigidbody is ignored");

    glm::vec3 scale = lossyScale(r.obj->transform());
    glm::vec3 com = rb ? rb->centerOfMass * scale : glm::vec3(0.0f);
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<glm::vec3> offsets;
    for (Collider* c : r.colliders) {
      auto s = c->buildShape(scale);
      if (!s) {
        logError("collider on \"", r.obj->name(), "\": its shape has no usable geometry; skipped");
        continue;
      }
      shapes.push_back(std::move(s));
      offsets.push_back(c->center * scale - com);
    }
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    btCollisionShape* shape = nullptr;
    if (shapes.empty()) {
      empty = std::make_unique<btEmptyShape>();
      shape = empty.get();
    } else if (shapes.size() == 1 && offsets[0] == glm::vec3(0.0f)) {
      shape = shapes[0].get();
    } else {
      compound = std::make_unique<btCompoundShape>(false, int(shapes.size()));
      for (std::size_t i = 0; i < shapes.size(); ++i)
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), toBt(offsets[i])), shapes[i].get());
      shape = compound.get();
    }

    bool kinematic = rb && rb->isKinematic();
    btScalar mass = (rb && !kinematic) ? std::max(rb->mass, 0.001f) : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (mass > 0) {
      if (shapes.empty())
        inertia = btVector3(mass, mass, mass);
      else
        shape->calculateLocalInertia(mass, inertia);
    }

    if (!hadBody) {
      btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
      r.body = std::make_unique<btRigidBody>(ci);
      r.body->setUserPointer(&r);
    } else {
      r.body->setCollisionShape(shape);
      r.body->setMassProps(mass, inertia);
      r.body->updateInertiaTensor();
    }
    r.shapes = std::move(shapes);
    r.compound = std::move(compound);
    r.empty = std::move(empty);

    btRigidBody& b = *r.body;
    int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    int group = kDynamic, mask = btBroadphaseProxy::AllFilter;
    if (!rb) {
      flags |= btCollisionObject::CF_STATIC_OBJECT;
      group = kStatic;
      mask = kDynamic;
    } else if (kinematic) {
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      group = kKinematic;
      mask = kDynamic | kTrigger;
    }
    b.setCollisionFlags(flags);
    if (!r.colliders.empty()) {
      b.setFriction(r.colliders[0]->friction);
      b.setRestitution(r.colliders[0]->restitution);
    }
    if (rb) {
      b.setDamping(rb->linearDamping, rb->angularDamping);
      b.setAngularFactor(rb->freezeRotation() ? 0.0f : 1.0f);
      // A moving body sleeping on a trigger would stop reporting; cars must never sleep.
      b.forceActivationState(DISABLE_DEACTIVATION);
    }

    bool keepPose = hadBody && r.dynamic() && r.com == com;
    btTransform pose = keepPose ? kept : objectToBody(*r.obj, com);
    r.com = com;
    b.setWorldTransform(pose);
    b.setInterpolationWorldTransform(pose);
    if (!hadBody && rb && !kinematic) b.setLinearVelocity(toBt(rb->pendingVelocity_));
    if (!rb || kinematic) {
      b.setLinearVelocity(btVector3(0, 0, 0));
      b.setAngularVelocity(btVector3(0, 0, 0));
    }
    b.setInterpolationLinearVelocity(b.getLinearVelocity());
    b.setInterpolationAngularVelocity(b.getAngularVelocity());
    world.addRigidBody(&b, group, mask);

    if (r.rb) {
      r.rb->body_ = rb ? &b : nullptr;
      r.rb->bodyCom_ = com;
    }
  }

  void placeTrigger(TriggerRec& t) {
    const Transform& tr = t.col->gameObject().transform();
    glm::quat q = tr.rotation();
    glm::vec3 off = q * (t.col->center * lossyScale(tr));
    t.ghost->setWorldTransform(toBt(tr.position() + off, q));
  }

  // Overlap by the narrow phase the world already ran this step: the ghost
  // lists candidate bodies, the world's manifold for that pair says if they touch.
  bool touching(btCollisionObject* ghost, btCollisionObject* other) {
    btBroadphasePair* pair =
        world.getPairCache()->findPair(ghost->getBroadphaseHandle(), other->getBroadphaseHandle());
    if (!pair || !pair->m_algorithm) return false;
    btManifoldArray manifolds;
    pair->m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i)
      for (int p = 0; p < manifolds[i]->getNumContacts(); ++p)
        if (manifolds[i]->getContactPoint(p).getDistance() <= 0.0f) return true;
    return false;
  }

  struct TriggerEvent {
    Handle<Collider> trigger;
    Handle<Collider> other;
    bool enter;
  };

  std::vector<TriggerEvent> updateTriggers() {
    std::vector<TriggerEvent> events;
    for (auto& t : triggers) {
      std::vector<BodyRec*> now;
      btAlignedObjectArray<btCollisionObject*>& cands = t->ghost->getOverlappingPairs();
      for (int i = 0; i < cands.size(); ++i) {
        btRigidBody* b = btRigidBody::upcast(cands[i]);
        if (!b || !b->getUserPointer()) continue;
        auto* r = static_cast<BodyRec*>(b->getUserPointer());
        if (r->colliders.empty() || !touching(t->ghost.get(), b)) continue;
        now.push_back(r);
      }
      std::sort(now.begin(), now.end(), [](BodyRec* a, BodyRec* b) { return a->serial < b->serial; });
      std::vector<TriggerRec::Inside> next;
      for (const auto& was : t->inside)
        if (!std::binary_search(now.begin(), now.end(), was.body,
                                [](BodyRec* a, BodyRec* b) { return a->serial < b->serial; }))
          events.push_back({t->handle, was.collider, false});
      for (BodyRec* r : now) {
        auto was = std::find_if(t->inside.begin(), t->inside.end(), [&](const auto& i) { return i.body == r; });
        if (was == t->inside.end()) {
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
};

namespace {
void sendTrigger(GameObject& to, Collider& other, bool enter) {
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

PhysicsWorld::PhysicsWorld(const glm::vec3& gravity) : impl_(std::make_unique<Impl>()) { setGravity(gravity); }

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

  for (auto& e : m.updateTriggers()) {
    Collider* trig = e.trigger.get();
    Collider* other = e.other.get();
    if (!trig || !other) continue;
    sendTrigger(trig->gameObject(), *other, e.enter);
    if ((trig = e.trigger.get()) && (other = e.other.get())) sendTrigger(other->gameObject(), *trig, e.enter);
  }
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
    btTransformUtil::integrateTransform(r->body->getWorldTransform(), r->body->getLinearVelocity(),
                                        r->body->getAngularVelocity(), alpha * m.lastDt, out);
    glm::quat q = toGlm(out.getRotation());
    t.setDrawPose(toGlm(out.getOrigin()) - q * r->com, q);
  }
}

void PhysicsWorld::sceneUnloading(Runtime& rt) {
  Impl& m = *impl_;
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
    auto shape = c.buildShape(lossyScale(c.gameObject().transform()));
    if (!shape || !c.canMove()) {
      logError("trigger on \"", c.gameObject().name(), "\": a trigger needs a box or convex shape; ignored");
      c.world_ = nullptr;
      return;
    }
    auto t = std::make_unique<Impl::TriggerRec>();
    t->col = &c;
    t->handle = handleTo(&c);
    t->serial = m.nextSerial++;
    t->shape = std::move(shape);
    t->ghost = std::make_unique<btPairCachingGhostObject>();
    t->ghost->setCollisionShape(t->shape.get());
    t->ghost->setCollisionFlags(t->ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    t->ghost->forceActivationState(DISABLE_DEACTIVATION);
    m.placeTrigger(*t);
    m.world.addCollisionObject(t->ghost.get(), kTrigger, kDynamic | kKinematic);
    m.triggers.push_back(std::move(t));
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

void PhysicsWorld::add(Rigidbody& rb) {
  Impl& m = *impl_;
  if (rb.world_) return;
  Impl::BodyRec& r = m.findOrCreate(rb.gameObject());
  r.rb = &rb;
  rb.world_ = this;
  m.rebuild(r);
}

void PhysicsWorld::remove(Rigidbody& rb) {
  Impl& m = *impl_;
  Impl::BodyRec* r = m.find(rb.gameObject());
  if (!r || r->rb != &rb) {
    rb.world_ = nullptr;
    rb.body_ = nullptr;
    return;
  }
  m.dropVehiclesOf(r);
  r->rb = nullptr;
  rb.world_ = nullptr;
  rb.body_ = nullptr;
  m.rebuild(*r);  // what colliders remain stay as static geometry
}

void PhysicsWorld::rebuild(Rigidbody& rb) {
  Impl& m = *impl_;
  if (Impl::BodyRec* r = m.find(rb.gameObject()); r && r->rb == &rb) m.rebuild(*r);
}

void PhysicsWorld::teleport(Rigidbody& rb, const glm::vec3& position, const glm::quat& rotation) {
  Impl& m = *impl_;
  Impl::BodyRec* r = m.find(rb.gameObject());
  if (!r || !r->body) return;
  btTransform t = toBt(position + rotation * r->com, rotation);
  btRigidBody& b = *r->body;
  b.setWorldTransform(t);
  b.setInterpolationWorldTransform(t);
  b.setLinearVelocity(btVector3(0, 0, 0));
  b.setAngularVelocity(btVector3(0, 0, 0));
  b.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  b.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  b.clearForces();
  // The broadphase must see the new place before the next step's pairs are made.
  m.world.updateSingleAabb(&b);
  for (auto& v : m.vehicles)
    if (v->owner == r) v->vehicle->resetSuspension();
}

btRaycastVehicle* PhysicsWorld::addVehicle(Rigidbody& rb, std::function<void()> onDropped) {
  Impl& m = *impl_;
  Impl::BodyRec* r = m.find(rb.gameObject());
  if (!r || !r->body || r->rb != &rb) return nullptr;
  auto v = std::make_unique<Impl::VehicleRec>();
  v->owner = r;
  v->raycaster = std::make_unique<SolidVehicleRaycaster>(&m.world, r->body.get());
  btRaycastVehicle::btVehicleTuning tuning;
  v->vehicle = std::make_unique<btRaycastVehicle>(tuning, r->body.get(), v->raycaster.get());
  v->vehicle->setCoordinateSystem(0, 1, 2);
  v->onDropped = std::move(onDropped);
  m.world.addAction(v->vehicle.get());
  btRaycastVehicle* out = v->vehicle.get();
  m.vehicles.push_back(std::move(v));
  return out;
}

void PhysicsWorld::removeVehicle(btRaycastVehicle* vehicle) {
  Impl& m = *impl_;
  for (auto it = m.vehicles.begin(); it != m.vehicles.end(); ++it)
    if ((*it)->vehicle.get() == vehicle) {
      m.world.removeAction(vehicle);
      m.vehicles.erase(it);
      return;
    }
}

}  // namespace engine
