#include "engine/vehicle/CarController.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/private/PhysicsMath.h"
#include "engine/vehicle/CarDriver.h"
#include "engine/vehicle/EngineNote.h"

namespace engine {
namespace {
// The game's torque numbers (20000..28000) are a feel scale, not newton-metres:
// this turns them into the driving force at the tyres, in newtons.
constexpr float kForcePerTorque = 0.25f;
constexpr float kDragPerSpeedSq = 0.30f;  // air drag, N per (m/s)^2
constexpr float kCoastDecel = 1.4f;       // engine braking and rolling off the throttle, m/s^2
constexpr float kBrakeDecel = 9.0f;       // full brake pedal
constexpr float kHandbrakeDecel = 7.0f;   // rear wheels only
constexpr float kOverspeedDecelPerKmh = 0.06f;
constexpr float kMinSteerDeg = 2.0f;
constexpr float kStoppedKmh = 1.5f;
constexpr int kGears = 5;
constexpr float kLandingLookSeconds = 0.35f;  // how far ahead in the flight it looks for the ground
constexpr float kLandingLookDown = 8.0f;      // and how far below that
constexpr float kLandingMinUp = 0.3f;         // steeper than this is a wall, not a place to land
constexpr float kAirTumbleDamping = 3.0f;     // per second, of the pitch and roll rates in flight
constexpr float kTipStart = 0.14f;            // sin of the roll off the road (8 degrees) where the help starts
constexpr float kTipRighting = 14.0f;         // rad/s^2 per unit of that roll
constexpr float kTipDamping = 4.0f;           // per second, of the roll rate

// The engine pulls fully until it nears the top speed, then fades over a
// narrow band that ends just above it (where the overspeed brake begins), so
// the car settles on maxSpeedKmh instead of hunting or stopping short of it.
float governor(float kmh, float maxKmh) {
  float band = std::max(3.0f, 0.03f * maxKmh);
  return std::clamp((maxKmh + 0.5f - kmh) / band, 0.0f, 1.0f);
}
}  // namespace

bool CarController::boosting() const { return engineRunning_ && controls_.boost && boostMaxSpeedKmh > 0.0f; }

void CarController::setDriver(CarDriver* d) {
  driver_ = d;
  driverHandle_ = handleTo(d);
}

CarDriver* CarController::driver() const {
  if (driver_) return driverHandle_.get();
  for (CarDriver* d : gameObject().getComponents<CarDriver>())
    if (d->isActiveAndEnabled()) return d;
  return nullptr;
}

float CarController::speedKmh() const {
  if (!vehicle_) return 0.0f;
  const btRigidBody* b = vehicle_->getRigidBody();
  btVector3 fwd = b->getWorldTransform().getBasis().getColumn(2);
  return float(b->getLinearVelocity().dot(fwd)) * 3.6f;
}

float CarController::revs() const {
  float top = boosting() ? std::max(maxSpeedKmh, boostMaxSpeedKmh) : maxSpeedKmh;
  float span = std::max(top, 1.0f) / kGears;
  float s = std::min(std::fabs(speedKmh()), top - 0.01f);
  return std::fmod(std::max(s, 0.0f), span) / span;
}

int CarController::wheelsOnGround() const {
  if (!vehicle_) return 0;
  int n = 0;
  for (int i = 0; i < vehicle_->getNumWheels(); ++i) n += vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact;
  return n;
}

float CarController::steerLimitDeg() const { return steerLimitDegAt(speedKmh()); }

float CarController::steerLimitDegAt(float kmh) const {
  float v = std::fabs(kmh) / 3.6f;
  float wheelbase = 2.6f;
  if (setup.wheels.size() >= 2) {
    auto [lo, hi] = std::minmax_element(setup.wheels.begin(), setup.wheels.end(),
                                        [](auto& a, auto& b) { return a.position.z < b.position.z; });
    wheelbase = std::max(0.5f, hi->position.z - lo->position.z);
  }
  float gripDeg = v > 0.1f ? glm::degrees(std::atan(wheelbase * std::max(cornerAccel, 0.1f) / (v * v))) : 90.0f;
  return std::min(steerAngleDeg, std::max(kMinSteerDeg, gripDeg));
}

float CarController::driveForce(float torque, float kmh, float topKmh) const {
  float x = std::clamp(std::fabs(kmh) / std::max(topKmh, 1.0f), 0.0f, 1.0f) * 2.0f;
  int i = std::min(int(x), 1);
  float curve =
      torqueCurve[std::size_t(i)] + (torqueCurve[std::size_t(i) + 1] - torqueCurve[std::size_t(i)]) * (x - float(i));
  return torque * kForcePerTorque * std::max(curve, 0.0f);
}

float CarController::flatRoadAccel(float kmh, float mass, bool boost) const {
  boost = boost && boostMaxSpeedKmh > 0.0f;
  float top = boost ? std::max(maxSpeedKmh, boostMaxSpeedKmh) : maxSpeedKmh;
  float drive = driveForce(boost ? std::max(engineTorque, boostTorque) : engineTorque, kmh, top) * governor(kmh, top);
  float v = kmh / 3.6f;
  float a = (drive - kDragPerSpeedSq * v * std::fabs(v)) / std::max(mass, 1.0f);
  if (kmh > top + 0.5f) a -= kCoastDecel + kOverspeedDecelPerKmh * (kmh - top);
  return a;
}

glm::vec3 CarController::landingUp(const glm::vec3& position, const glm::vec3& velocity) const {
  const glm::vec3 level{0.0f, 1.0f, 0.0f};
  if (!world_) return level;
  // Where the car will be in a moment, and below it: the ground a player would set the car down on.
  const glm::vec3 to = position + velocity * kLandingLookSeconds + glm::vec3(0.0f, -kLandingLookDown, 0.0f);
  auto hit = world_->raycast(position, to, &gameObject());
  if (!hit || hit->normal.y < kLandingMinUp) return level;
  return glm::normalize(hit->normal);
}

void CarController::teleport(const glm::vec3& position, const glm::quat& rotation) {
  steer_ = 0.0f;
  if (auto* rb = gameObject().getComponent<Rigidbody>())
    rb->teleport(position, rotation);
  else {
    transform().setPosition(position);
    transform().setRotation(rotation);
  }
}

int CarController::wheelCount() const { return vehicle_ ? vehicle_->getNumWheels() : int(setup.wheels.size()); }

CarController::WheelPose CarController::wheelPose(int i) const {
  WheelPose p;
  if (!vehicle_) {
    if (i >= 0 && i < int(setup.wheels.size())) p.localPosition = setup.wheels[i].position;
    return p;
  }
  const btWheelInfo& w = vehicle_->getWheelInfo(i);
  glm::vec3 com = body_ ? body_->centerOfMass : glm::vec3(0.0f);
  p.localPosition =
      toGlm(w.m_chassisConnectionPointCS) + com - glm::vec3(0.0f, float(w.m_raycastInfo.m_suspensionLength), 0.0f);
  p.localRotation =
      glm::angleAxis(float(w.m_steering), glm::vec3(0, 1, 0)) * glm::angleAxis(float(w.m_rotation), glm::vec3(1, 0, 0));
  p.inContact = w.m_raycastInfo.m_isInContact;
  return p;
}

void CarController::ensureVehicle() {
  if (vehicle_) return;
  body_ = gameObject().getComponent<Rigidbody>();
  world_ = PhysicsWorld::of(runtime());
  if (!body_ || !world_ || !body_->inWorld()) return;
  if (setup.wheels.empty()) {
    logError("car \"", gameObject().name(), "\": CarController.setup has no wheels; the car cannot drive");
    return;
  }
  vehicle_ = world_->addVehicle(*body_, [this] { vehicle_ = nullptr; });
  if (!vehicle_) return;
  float mass = std::max(body_->mass, 1.0f);
  btRaycastVehicle::btVehicleTuning tuning;
  float k = setup.suspensionStiffness;
  tuning.m_suspensionStiffness = k;
  tuning.m_suspensionCompression = setup.dampingCompression * 2.0f * std::sqrt(k);
  tuning.m_suspensionDamping = setup.dampingRelaxation * 2.0f * std::sqrt(k);
  tuning.m_maxSuspensionTravelCm = setup.suspensionTravel * 100.0f;
  tuning.m_frictionSlip = setup.grip;
  // Landing a jump puts several g on the springs; never clip that.
  tuning.m_maxSuspensionForce = mass * 9.81f * 10.0f;
  for (const WheelSetup& w : setup.wheels) {
    glm::vec3 hardPoint = w.position + glm::vec3(0.0f, setup.suspensionRestLength, 0.0f) - body_->centerOfMass;
    btWheelInfo& info = vehicle_->addWheel(toBt(hardPoint), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                           setup.suspensionRestLength, setup.wheelRadius, tuning, w.front);
    info.m_rollInfluence = setup.rollInfluence;
  }
  vehicle_->resetSuspension();
  if (!isActiveAndEnabled()) applyCoast();
}

void CarController::dropVehicle() {
  if (vehicle_ && world_) world_->removeVehicle(vehicle_);
  vehicle_ = nullptr;
}

void CarController::applyCoast() {
  if (!vehicle_) return;
  float mass = body_ ? std::max(body_->mass, 1.0f) : 1000.0f;
  int n = vehicle_->getNumWheels();
  float dt = runtime().time().fixedDeltaTime;
  for (int i = 0; i < n; ++i) {
    vehicle_->applyEngineForce(0.0f, i);
    vehicle_->setSteeringValue(0.0f, i);
    vehicle_->setBrake(kCoastDecel * mass * dt / float(n), i);
  }
}

void CarController::onEnable() { ensureVehicle(); }

// A switched-off controller leaves the car rolling to a stop on its suspension.
void CarController::onDisable() { applyCoast(); }

void CarController::onDestroy() { dropVehicle(); }

void CarController::activeChanged(bool active) {
  if (active) ensureVehicle();
}

void CarController::readControls() {
  if (drivenFrame_ == static_cast<long long>(time().frameCount)) return;
  drivenFrame_ = static_cast<long long>(time().frameCount);
  if (CarDriver* d = driver()) d->drive(*this, controls_);
}

// A frame with no fixed step (a pause, a fast window) still reads the pedals.
void CarController::update() {
  readControls();
  updateSound();
}

void CarController::updateSound() {
  auto* src = gameObject().getComponent<AudioSource>();
  if (!src) return;
  if (!engineRunning_) {
    src->setPitch(0.5f);
    return;
  }
  float top = boosting() ? std::max(maxSpeedKmh, boostMaxSpeedKmh) : maxSpeedKmh;
  EngineNote note = engineNote(speedKmh(), top, controls_.throttle, boosting());
  src->setPitch(note.pitch);
  src->setVolume(note.volume);
}

void CarController::fixedUpdate() {
  // The controls are read at the start of the frame's fixed steps, after the
  // input phase: a key pressed this frame drives this frame's steps.
  readControls();
  ensureVehicle();
  if (!vehicle_) return;
  btRigidBody* b = vehicle_->getRigidBody();
  float dt = runtime().time().fixedDeltaTime;
  int grounded = wheelsOnGround();
  driveWheels(dt);

  btVector3 vel = b->getLinearVelocity();
  float speed = float(vel.length());
  if (speed > 0.01f) b->applyCentralForce(-vel / speed * (kDragPerSpeedSq * speed * speed));

  if (grounded == 0) {
    levelInFlight(dt);
  } else {
    b->setDamping(body_->linearDamping, body_->angularDamping);
    if (grounded < vehicle_->getNumWheels()) easeOntoFourWheels(dt);
  }
}

// The pedals and the wheel: engine force, brakes, grip and steering on each wheel.
void CarController::driveWheels(float dt) {
  btRigidBody* b = vehicle_->getRigidBody();
  float mass = std::max(body_->mass, 1.0f);
  btVector3 fwd = b->getWorldTransform().getBasis().getColumn(2);
  float kmh = float(b->getLinearVelocity().dot(fwd)) * 3.6f;
  int n = vehicle_->getNumWheels();

  float throttle = engineRunning_ ? std::clamp(controls_.throttle, 0.0f, 1.0f) : 0.0f;
  float brake = std::clamp(controls_.brake, 0.0f, 1.0f);
  bool boost = boosting();
  float top = boost ? std::max(maxSpeedKmh, boostMaxSpeedKmh) : maxSpeedKmh;
  float force = driveForce(boost ? std::max(engineTorque, boostTorque) : engineTorque, kmh, top);

  float drive = 0.0f, brakeDecel = 0.0f;
  if (throttle > 0.0f) {
    drive = throttle * force * governor(kmh, top);
  } else if (brake > 0.0f && kmh < kStoppedKmh && engineRunning_) {
    drive = -brake * force * governor(-kmh, reverseMaxSpeedKmh);
  }
  if (brake > 0.0f && kmh >= kStoppedKmh) {
    drive = 0.0f;
    brakeDecel = brake * kBrakeDecel;
  }
  if (drive == 0.0f && brakeDecel == 0.0f) brakeDecel = kCoastDecel;
  if (kmh > top + 0.5f) brakeDecel = std::max(brakeDecel, kCoastDecel + kOverspeedDecelPerKmh * (kmh - top));
  if (brakeDecel > 0.0f && drive > 0.0f) drive = 0.0f;

  float limit = steerLimitDeg();
  float target = std::clamp(controls_.steer, -1.0f, 1.0f);
  steer_ += std::clamp(target - steer_, -kSteerRate * dt, kSteerRate * dt);
  float steerRad = glm::radians(steer_ * limit);

  for (int i = 0; i < n; ++i) {
    btWheelInfo& w = vehicle_->getWheelInfo(i);
    bool rear = !w.m_bIsFrontWheel;
    bool handbrake = controls_.handbrake && rear;
    float engine = handbrake ? 0.0f : drive / float(n);
    float decel = std::max(brakeDecel, handbrake ? kHandbrakeDecel : 0.0f);
    vehicle_->applyEngineForce(engine, i);
    // Bullet applies a wheel's brake only when it has no engine force.
    vehicle_->setBrake(engine != 0.0f ? 0.0f : decel * mass * dt / float(n), i);
    w.m_frictionSlip = handbrake ? setup.grip * 0.6f : setup.grip;
    vehicle_->setSteeringValue(w.m_bIsFrontWheel ? steerRad : 0.0f, i);
  }
}

// In the air the body keeps its attitude and rights its roll towards the surface it is coming
// down on (a banked wall, a landing slope; level ground when there is none below), so a jump
// lands on the wheels.
void CarController::levelInFlight(float dt) {
  btRigidBody* b = vehicle_->getRigidBody();
  const btMatrix3x3& basis = b->getWorldTransform().getBasis();
  btVector3 fwd = basis.getColumn(2), up = basis.getColumn(1);
  btVector3 vel = b->getLinearVelocity();
  b->setDamping(body_->linearDamping, airDamping);
  btVector3 axis = up.cross(toBt(landingUp(toGlm(b->getWorldTransform().getOrigin()), toGlm(vel))));
  btVector3 roll = fwd * axis.dot(fwd);
  btVector3 pitch = (axis - roll) * airPitchShare;
  // A tumble (pitch or roll) started at a lip dies away in flight, as a player's air control
  // holds the car; the yaw it left with is its own.
  btVector3 w = b->getAngularVelocity();
  btVector3 tumble = w - up * w.dot(up);
  w -= tumble * std::min(kAirTumbleDamping * dt, 1.0f);
  b->setAngularVelocity(w + (roll + pitch) * (airLevelling * dt));
}

// Up on two wheels (a flick of the wheel at speed, a kerb): the body is eased back down onto
// the road under the wheels still on it instead of rolling on over, as a car with a low
// centre of mass and stiff bars would.
void CarController::easeOntoFourWheels(float dt) {
  btRigidBody* b = vehicle_->getRigidBody();
  const btMatrix3x3& basis = b->getWorldTransform().getBasis();
  btVector3 fwd = basis.getColumn(2), up = basis.getColumn(1);
  btVector3 normal(0, 0, 0);
  for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
    const btWheelInfo& wi = vehicle_->getWheelInfo(i);
    if (wi.m_raycastInfo.m_isInContact) normal += wi.m_raycastInfo.m_contactNormalWS;
  }
  if (normal.length2() <= 1e-6f) return;
  normal.normalize();
  const float roll = float(up.cross(normal).dot(fwd));
  if (std::fabs(roll) <= kTipStart) return;
  btVector3 w = b->getAngularVelocity();
  const float spin = float(w.dot(fwd));
  w += fwd * ((roll * kTipRighting - spin * kTipDamping) * dt);
  b->setAngularVelocity(w);
}

}  // namespace engine
