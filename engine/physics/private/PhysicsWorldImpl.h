// Inside the physics world, shared by the files it is split into (the world
// and its step, bodies, triggers, vehicles): the records over one Bullet
// world and the solid-only ray test that raycasts and wheels use. Only
// engine/physics includes it; it is not part of the engine's interface.
#pragma once
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace physics {

// Collision groups. Static geometry only meets moving bodies; triggers only
// see moving bodies (a trigger touching the road is no event).
constexpr int kDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kStatic = btBroadphaseProxy::StaticFilter;
constexpr int kKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kTrigger = btBroadphaseProxy::SensorTrigger;

inline glm::vec3 lossyScale(const Transform& t) {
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

void solidRayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to, SolidRayCallback& cb);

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

}  // namespace physics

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
    std::unique_ptr<physics::SolidVehicleRaycaster> raycaster;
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

  Impl();
  ~Impl();

  // Bodies (PhysicsBodies.cpp).
  BodyRec* find(const GameObject& o) const;
  BodyRec& findOrCreate(GameObject& o);
  btTransform objectToBody(const GameObject& o, const glm::vec3& com) const;
  void writeBack(BodyRec& r, const btTransform& bt);
  void destroyBody(BodyRec* r);
  // (Re)creates the Bullet body from the object's current colliders and
  // Rigidbody. The btRigidBody itself survives, so vehicles keep pointing at it.
  void rebuild(BodyRec& r);

  // Triggers (PhysicsTriggers.cpp).
  struct TriggerEvent {
    Handle<Collider> trigger;
    Handle<Collider> other;
    bool enter;
  };
  // A trigger volume for c; false (logged) when its shape cannot be one.
  bool addTrigger(Collider& c);
  void destroyTrigger(TriggerRec* t);
  void placeTrigger(TriggerRec& t);
  // Overlap by the narrow phase the world already ran this step: the ghost
  // lists candidate bodies, the world's manifold for that pair says if they touch.
  bool touching(btCollisionObject* ghost, btCollisionObject* other);
  std::vector<TriggerEvent> updateTriggers();
  // This step's enters and exits, sent to the behaviours of both objects.
  void dispatchTriggers();

  // Vehicles (PhysicsVehicles.cpp).
  void dropVehiclesOf(BodyRec* r);
};

}  // namespace engine
