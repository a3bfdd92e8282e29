// The drivable car: engine, brakes and steering on a Bullet raycast vehicle
// over the Rigidbody of its object. It reads one control record (filled by
// the active CarDriver, or by whoever writes controls()) and owns no other
// object; the PhysicsWorld owns the Bullet vehicle. Tuning: TUNING.md.
#pragma once
#include <array>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"
#include "engine/vehicle/CarControls.h"

class btRaycastVehicle;

namespace engine {

class CarDriver;
class PhysicsWorld;
class Rigidbody;

struct WheelSetup {
  glm::vec3 position{0.0f};  // wheel centre at rest, in the car's local space
  bool front = false;        // front wheels steer
};

struct VehicleSetup {
  std::vector<WheelSetup> wheels;
  float wheelRadius = 0.36f;
  float wheelWidth = 0.26f;
  float suspensionRestLength = 0.30f;
  float suspensionTravel = 0.22f;     // metres each way from rest
  float suspensionStiffness = 28.0f;  // per unit of car mass (Bullet's convention)
  float dampingCompression = 0.30f;   // fractions of critical damping
  float dampingRelaxation = 0.45f;
  float grip = 2.2f;            // tyre friction: sideways and driving force per suspension force
  float rollInfluence = 0.08f;  // how much cornering force rolls the body (0 = none)
};

class CarController : public Behaviour {
 public:
  float maxSpeedKmh = 120.0f;
  float engineTorque = 22000.0f;  // the game's unit; see TUNING.md for the scale
  float steerAngleDeg = 40.0f;    // full lock at walking pace
  float boostMaxSpeedKmh = 0.0f;  // top speed while boosting; 0: the car has no nitro of its own
  float boostTorque = 25000.0f;
  float reverseMaxSpeedKmh = 25.0f;
  // Sideways m/s^2 the steering limit allows at speed (and what a driver may plan bends for).
  float cornerAccel = 18.0f;
  // The engine's pull across its range: multipliers at a standstill, half and full top speed.
  std::array<float, 3> torqueCurve{1.0f, 1.0f, 1.0f};
  // In the air: rad/s^2 per radian the body is rolled off level, the share of that applied to
  // pitch, and the angular damping. A tall or long car wants more than a squat one.
  float airLevelling = 4.0f;
  float airPitchShare = 0.5f;
  float airDamping = 0.6f;
  VehicleSetup setup;  // read when the vehicle is built (wake-up or re-activation)

  void engineOff() { engineRunning_ = false; }
  void engineOn() { engineRunning_ = true; }
  bool engineRunning() const { return engineRunning_; }

  CarControls& controls() { return controls_; }
  const CarControls& controls() const { return controls_; }
  // The accelerator as the driver holds it this frame (also with the engine off).
  float accelInput() const { return controls_.throttle; }
  // The steering the wheels follow: it moves toward the asked steer at kSteerRate a second.
  float steering() const { return steer_; }
  static constexpr float kSteerRate = 5.0f;  // steering input units per second
  bool boosting() const;

  void setDriver(CarDriver* d);  // nullptr: the first enabled CarDriver on the object
  CarDriver* driver() const;

  float speedKmh() const;  // signed: negative when rolling backwards
  float revs() const;      // 0..1 within the current (pretend) gear
  int wheelsOnGround() const;
  bool hasVehicle() const { return vehicle_ != nullptr; }
  // Full-lock angle at the present speed: it narrows as speed rises so the
  // tyres are not asked for more than cornerAccel.
  float steerLimitDeg() const;
  float steerLimitDegAt(float kmh) const;
  // The driving force the engine gives at `kmh` for the torque setting `torque`, in newtons,
  // before the top-speed governor.
  float driveForce(float torque, float kmh, float topKmh) const;
  // Full throttle on a flat road at `kmh` for a car of `mass`: the acceleration these settings
  // give, m/s^2, from the same force law as the fixed step (tyre slip left out). For figures.
  float flatRoadAccel(float kmh, float mass, bool boost) const;

  // Places the car at rest (suspension settled at its rest length).
  void teleport(const glm::vec3& position, const glm::quat& rotation);

  struct WheelPose {
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool inContact = false;
  };
  int wheelCount() const;
  WheelPose wheelPose(int wheel) const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void activeChanged(bool active) override;
  void update() override;
  void fixedUpdate() override;

 private:
  void ensureVehicle();
  void dropVehicle();
  void applyCoast();
  void updateSound();
  void readControls();  // once a frame, from the driver
  void driveWheels(float dt);
  void levelInFlight(float dt);
  void easeOntoFourWheels(float dt);
  // The up the body should have when it lands from where it flies now.
  glm::vec3 landingUp(const glm::vec3& position, const glm::vec3& velocity) const;

  CarControls controls_;
  CarDriver* driver_ = nullptr;
  Handle<CarDriver> driverHandle_;
  btRaycastVehicle* vehicle_ = nullptr;  // owned by the world
  PhysicsWorld* world_ = nullptr;
  Rigidbody* body_ = nullptr;
  bool engineRunning_ = true;
  float steer_ = 0.0f;          // smoothed steering input
  long long drivenFrame_ = -1;  // the frame whose controls the steps use
};

}  // namespace engine
