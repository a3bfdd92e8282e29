/*
 * Keeps one record per game object and merges its colliders and optional Rigidbody into a single
 * Bullet body. Adding, removing or changing a Rigidbody updates the record and then runs
 * Impl::rebuild, which picks shape, mass, kind and pose again. The bodies list owns the records,
 * while byObject and Bullet's user pointer refer to them by address. The components' world_ and
 * body_ pointers mirror this state and are cleared when they leave it.
 */
#include "engine/physics/private/PhysicsWorldImpl.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/private/PhysicsMath.h"

namespace engine {

using physics::kDynamic;
using physics::kKinematic;
using physics::kStatic;
using physics::kTrigger;
using physics::lossyScale;

PhysicsWorld::Impl::BodyRec* PhysicsWorld::Impl::find(const GameObject& o) const {
  auto it = byObject.find(&o);
  return it == byObject.end() ? nullptr : it->second;
}

PhysicsWorld::Impl::BodyRec& PhysicsWorld::Impl::findOrCreate(GameObject& o) {
  if (BodyRec* r = find(o)) return *r;
  auto rec = std::make_unique<BodyRec>();
  rec->obj = &o;
  // Serials only rise, which gives the trigger code a stable order to sort bodies by.
  rec->serial = nextSerial++;
  // Taken before the move. The record lives on the heap, so its address stays valid when the
  // vector grows.
  BodyRec& ref = *rec;
  bodies.push_back(std::move(rec));
  byObject[&o] = &ref;
  return ref;
}

// A Bullet body's origin is its centre of mass, so the offset is rotated and added. com must
// already be scaled. An unrotated object at height 2 with com (0, -0.5, 0) gets its body at height
// 1.5.
btTransform PhysicsWorld::Impl::objectToBody(const GameObject& o, const glm::vec3& com) const {
  const Transform& t = o.transform();
  glm::quat r = t.rotation();
  return toBt(t.position() + r * com, r);
}

// The inverse of objectToBody: it takes the rotated offset off again, so a body at height 1.5 puts
// the object back at 2.
void PhysicsWorld::Impl::writeBack(BodyRec& r, const btTransform& bt) {
  glm::quat q = toGlm(bt.getRotation());
  r.obj->transform().setPosition(toGlm(bt.getOrigin()) - q * r.com);
  r.obj->transform().setRotation(q);
}

// Everything that refers to the record goes first: vehicles, trigger entries, the world's body
// pointer and the components' back pointers. Erasing the trigger entries sends no exit event. The
// last line frees the record, so r must not be used after this call.
void PhysicsWorld::Impl::destroyBody(BodyRec* r) {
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

namespace {

// The body's shape: none (an empty one), the one collider's own, or a compound
// of the colliders at their offsets from the centre of mass.
struct BodyShape {
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  // Points into one of the three owners above, so they must live as long as the body uses it.
  btCollisionShape* shape = nullptr;
};

BodyShape shapeOf(const std::vector<Collider*>& colliders, const GameObject& obj, glm::vec3 scale, glm::vec3 com) {
  BodyShape out;
  std::vector<std::unique_ptr<btCollisionShape>>& shapes = out.shapes;
  std::vector<glm::vec3> offsets;
  for (Collider* c : colliders) {
    auto s = c->buildShape(scale);
    if (!s) {
      logError("collider on \"", obj.name(), "\": its shape has no usable geometry; skipped");
      continue;
    }
    shapes.push_back(std::move(s));
    // Offsets are measured from the centre of mass: centre (0, 1, 0) at scale 2 with com (0, 0.5,
    // 0) gives (0, 1.5, 0).
    offsets.push_back(c->center * scale - com);
  }
  if (shapes.empty()) {
    out.empty = std::make_unique<btEmptyShape>();
    out.shape = out.empty.get();
  } else if (shapes.size() == 1 && offsets[0] == glm::vec3(0.0f)) {
    // A lone shape exactly on the centre of mass needs no compound around it.
    out.shape = shapes[0].get();
  } else {
    // The compound only points at its children, so the shapes list must stay alive beside it.
    // Passing false leaves out its internal bounding tree.
    out.compound = std::make_unique<btCompoundShape>(false, int(shapes.size()));
    for (std::size_t i = 0; i < shapes.size(); ++i)
      out.compound->addChildShape(btTransform(btQuaternion::getIdentity(), toBt(offsets[i])), shapes[i].get());
    out.shape = out.compound.get();
  }
  return out;
}

// Static, kinematic or dynamic: the body's flags and collision filter, its
// surface and damping.
void setKind(btRigidBody& b, const std::vector<Collider*>& colliders, Rigidbody* rb, bool kinematic, int& group,
             int& mask) {
  // The body survives rebuilds and may change kind, so the old static and kinematic bits are
  // cleared first. A dynamic body sets neither and keeps the caller's group and mask.
  int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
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
  if (!colliders.empty()) {
    // A Bullet body has one friction and one restitution, so the first collider's values stand for
    // the whole object.
    b.setFriction(colliders[0]->friction);
    b.setRestitution(colliders[0]->restitution);
  }
  if (rb) {
    b.setDamping(rb->linearDamping, rb->angularDamping);
    b.setAngularFactor(rb->freezeRotation() ? 0.0f : 1.0f);
    // A moving body sleeping on a trigger would stop reporting; cars must never
    // sleep.
    b.forceActivationState(DISABLE_DEACTIVATION);
  }
}

}  // namespace

// (Re)creates the Bullet body from the object's current colliders and
// Rigidbody. The btRigidBody itself survives, so vehicles keep pointing at it.
void PhysicsWorld::Impl::rebuild(BodyRec& r) {
  // With no collider and no Rigidbody left the record itself goes, and r dangles on return.
  if (r.colliders.empty() && !r.rb) {
    destroyBody(&r);
    return;
  }
  bool hadBody = bool(r.body);
  btTransform kept = hadBody ? r.body->getWorldTransform() : btTransform::getIdentity();
  // Taken out while its shape, mass and flags change; addRigidBody() below enters it again under
  // the new collision filter.
  if (hadBody) world.removeRigidBody(r.body.get());

  // True for an empty list as well, so a Rigidbody without colliders can still move.
  bool canMove = std::all_of(r.colliders.begin(), r.colliders.end(), [](Collider* c) { return c->canMove(); });
  Rigidbody* rb = canMove ? r.rb : nullptr;
  if (r.rb && !canMove)
    logWarn("object \"", r.obj->name(), "\": a mesh collider cannot move; its Rigidbody is ignored");

  glm::vec3 scale = lossyScale(r.obj->transform());
  glm::vec3 com = rb ? rb->centerOfMass * scale : glm::vec3(0.0f);
  BodyShape built = shapeOf(r.colliders, *r.obj, scale, com);
  std::vector<std::unique_ptr<btCollisionShape>>& shapes = built.shapes;
  btCollisionShape* shape = built.shape;

  bool kinematic = rb && rb->isKinematic();
  // Bullet reads zero mass as immovable, so a dynamic body gets at least 0.001.
  btScalar mass = (rb && !kinematic) ? std::max(rb->mass, 0.001f) : 0.0f;
  btVector3 inertia(0, 0, 0);
  if (mass > 0) {
    // An empty shape has no geometry to take inertia from, so the mass is used on each axis: mass
    // 2 gives (2, 2, 2).
    if (shapes.empty())
      inertia = btVector3(mass, mass, mass);
    else
      shape->calculateLocalInertia(mass, inertia);
  }

  if (!hadBody) {
    btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
    r.body = std::make_unique<btRigidBody>(ci);
    // updateTriggers() casts this pointer back to the record.
    r.body->setUserPointer(&r);
  } else {
    r.body->setCollisionShape(shape);
    r.body->setMassProps(mass, inertia);
    r.body->updateInertiaTensor();
  }
  // The old shapes are freed here, which is only possible because the body was switched to the new
  // one above.
  r.shapes = std::move(shapes);
  r.compound = std::move(built.compound);
  r.empty = std::move(built.empty);

  btRigidBody& b = *r.body;
  int group = kDynamic, mask = btBroadphaseProxy::AllFilter;
  setKind(b, r.colliders, rb, kinematic, group, mask);

  // A live dynamic body keeps its simulated pose. If the centre of mass moved, the old pose refers
  // to another point and is worked out again from the object. r.com must still hold the old value
  // here, so it is updated afterwards.
  bool keepPose = hadBody && r.dynamic() && r.com == com;
  btTransform pose = keepPose ? kept : objectToBody(*r.obj, com);
  r.com = com;
  b.setWorldTransform(pose);
  b.setInterpolationWorldTransform(pose);
  // The pending velocity applies only when the body is first made; a surviving dynamic body keeps
  // its own.
  if (!hadBody && rb && !kinematic) b.setLinearVelocity(toBt(rb->pendingVelocity_));
  if (!rb || kinematic) {
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
  }
  b.setInterpolationLinearVelocity(b.getLinearVelocity());
  b.setInterpolationAngularVelocity(b.getAngularVelocity());
  world.addRigidBody(&b, group, mask);

  if (r.rb) {
    // Stays null when a mesh collider makes the object static, although the Rigidbody is still
    // registered.
    r.rb->body_ = rb ? &b : nullptr;
    r.rb->bodyCom_ = com;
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
  // The record is gone or belongs to another Rigidbody, so only this component's own pointers are
  // cleared.
  if (!r || r->rb != &rb) {
    rb.world_ = nullptr;
    rb.body_ = nullptr;
    return;
  }
  m.dropVehiclesOf(r);
  // Cleared before the rebuild, which would otherwise treat the object as movable and set body_
  // again. The rebuild may also free the record, so r is not used after it.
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
  // The position given is the object's origin; the record's centre of mass is added as in
  // objectToBody.
  btTransform t = toBt(position + rotation * r->com, rotation);
  btRigidBody& b = *r->body;
  b.setWorldTransform(t);
  // The interpolation state is set too, or the body would be drawn between its old and new places.
  b.setInterpolationWorldTransform(t);
  b.setLinearVelocity(btVector3(0, 0, 0));
  b.setAngularVelocity(btVector3(0, 0, 0));
  b.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  b.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  b.clearForces();
  // The broadphase must see the new place before the next step's pairs are
  // made.
  m.world.updateSingleAabb(&b);
  for (auto& v : m.vehicles)
    if (v->owner == r) v->vehicle->resetSuspension();
}

}  // namespace engine
