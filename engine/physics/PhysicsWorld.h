// The Bullet world of the running app: rigid bodies, static geometry,
// trigger volumes and raycast vehicles. Installed once as a Runtime service
// and subsystem (install()); the Runtime steps it at the fixed rate on scaled
// time. Components register themselves; the world owns every Bullet object.
// It knows no game rule: what a trigger means is up to the behaviours. The
// step and raycasts are here; bodies, triggers and vehicles each have a file
// of their own over the shared records of PhysicsWorldImpl.h.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/Subsystem.h"

class btRigidBody;
class btRaycastVehicle;
class btDiscreteDynamicsWorld;

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Runtime;

struct RaycastHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;
};

class PhysicsWorld : public Subsystem {
 public:
  explicit PhysicsWorld(const glm::vec3& gravity = {0.0f, -9.81f, 0.0f});
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Creates the world and registers it as rt's service and subsystem.
  static PhysicsWorld& install(Runtime& rt, const glm::vec3& gravity = {0.0f, -9.81f, 0.0f});
  static PhysicsWorld* of(const Runtime& rt);

  void setGravity(const glm::vec3& g);
  glm::vec3 gravity() const;

  // Closest solid hit (triggers are not hit); `ignore` skips one object's body.
  std::optional<RaycastHit> raycast(const glm::vec3& from, const glm::vec3& to,
                                    const GameObject* ignore = nullptr) const;

  std::size_t bodyCount() const;
  std::size_t triggerCount() const;
  std::uint64_t stepCount() const;

  void fixedStep(Runtime& rt, float dt) override;
  void afterFixedSteps(Runtime& rt, float alpha) override;
  void sceneUnloading(Runtime& rt) override;

  // Called by the components themselves.
  void add(Collider& c);
  void remove(Collider& c);
  void add(Rigidbody& rb);
  void remove(Rigidbody& rb);
  void rebuild(Rigidbody& rb);
  void teleport(Rigidbody& rb, const glm::vec3& position, const glm::quat& rotation);

  // A raycast vehicle on rb's body. The world owns it; when the body goes the
  // vehicle is deleted and onDropped runs, so the caller never holds a dangling one.
  btRaycastVehicle* addVehicle(Rigidbody& rb, std::function<void()> onDropped);
  void removeVehicle(btRaycastVehicle* vehicle);

  btDiscreteDynamicsWorld& bullet();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
