#include "engine/vehicle/CarFactory.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/physics/ConvexCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/CarCameraSettings.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/CarMeshes.h"
#include "engine/vehicle/CarVisual.h"

namespace engine {
namespace {
void addLooks(Runtime& rt, GameObject& car, const CarSpec& spec) {
  auto& vis = car.addComponent<CarVisual>();
  vis.colour = spec.colour;
  vis.paintMaterialIndex = spec.paintMaterialIndex;
  vis.bodySize = spec.bodySize;
  vis.wheelRadius = spec.setup.wheelRadius;
  vis.wheelWidth = spec.setup.wheelWidth;
  vis.wheelOutset = carWheelOutset(spec);
  GameObject& body = rt.createObject("Body", &car.transform());
  vis.body = body.handle();
  for (std::size_t i = 0; i < spec.setup.wheels.size(); ++i) {
    GameObject& w = rt.createObject("Wheel" + std::to_string(i), &car.transform());
    glm::vec3 at = spec.setup.wheels[i].position;
    w.transform().localPosition = at + glm::vec3(std::copysign(vis.wheelOutset, at.x), 0, 0);
    vis.wheels.push_back(w.handle());
  }
  attachCarLooks(rt, vis, spec);
}
}  // namespace

GameObject& buildCar(Runtime& rt, const CarSpec& spec) {
  GameObject& car = rt.createObject(spec.name);

  auto& rb = car.addComponent<Rigidbody>();
  rb.mass = spec.mass;
  rb.centerOfMass = {0.0f, spec.centerOfMassHeight, 0.0f};
  rb.angularDamping = 0.1f;

  // The body keeps at least kBodyClearance over the tyres' contact even where the body hangs
  // lower (that is looks): a low car's long nose then rides onto a ramp's lip instead of
  // digging into it and pitching the car over. Ahead of the front axle and behind the rear one
  // the underside rises at kOverhangAngle, as a real car's approach and departure angles do, so
  // the nose of a long car meeting a loop or a ramp's foot at speed slides up it instead of
  // catching its edge and stopping dead.
  constexpr float kBodyClearance = 0.3f;
  constexpr float kOverhangAngle = 0.45f;  // radians, about 26 degrees
  float tyres = 0.0f, front = 0.0f, rear = 0.0f;
  for (const WheelSetup& w : spec.setup.wheels) {
    tyres = std::min(tyres, w.position.y - spec.setup.wheelRadius);
    front = std::max(front, w.position.z);
    rear = std::min(rear, w.position.z);
  }
  // At least kBodyDepth deep, above the clearance: a thin body (the wedge) moving more than half
  // its depth in a step would otherwise slip through a loop's surface when it lands on it hard.
  constexpr float kBodyDepth = 0.55f;
  const float bottom =
      std::min(std::max(-spec.bodySize.y * 0.5f, tyres + kBodyClearance), spec.bodySize.y * 0.5f - 0.2f);
  const float top = std::max(spec.bodySize.y * 0.5f, bottom + kBodyDepth);
  const float halfX = spec.bodySize.x * 0.5f, halfZ = spec.bodySize.z * 0.5f;
  auto lift = [&](float overhang) {
    return std::clamp(std::max(overhang, 0.0f) * std::tan(kOverhangAngle), 0.0f, (top - bottom) * 0.6f);
  };
  auto& hull = car.addComponent<ConvexCollider>();
  for (float x : {-halfX, halfX}) {
    hull.points.push_back({x, top, halfZ});
    hull.points.push_back({x, top, -halfZ});
    hull.points.push_back({x, bottom + lift(halfZ - front), halfZ});
    hull.points.push_back({x, bottom + lift(halfZ + rear), -halfZ});
    hull.points.push_back({x, bottom, std::min(front, halfZ)});
    hull.points.push_back({x, bottom, std::max(rear, -halfZ)});
  }
  hull.friction = 0.4f;  // a body scraping a wall slides along it

  auto& ctl = car.addComponent<CarController>();
  ctl.setup = spec.setup;
  ctl.maxSpeedKmh = spec.maxSpeedKmh;
  ctl.boostMaxSpeedKmh = spec.nitroSpeedKmh;
  ctl.engineTorque = spec.engineTorque;
  ctl.steerAngleDeg = spec.steerAngleDeg;

  car.addComponent<CarCameraSettings>().chaseDistance = spec.chaseDistance;

  addLooks(rt, car, spec);
  return car;
}

GameObject& buildParkedCar(Runtime& rt, const CarSpec& spec, Transform* parent) {
  GameObject& car = rt.createObject(spec.name, parent);
  addLooks(rt, car, spec);
  return car;
}

float parkedCarLift(const CarSpec& spec) {
  float lowest = 0.0f;
  for (auto& w : spec.setup.wheels) lowest = std::min(lowest, w.position.y - spec.setup.wheelRadius);
  return -lowest;
}

Template carTemplate(const CarSpec& spec) {
  return Template{spec.name, [spec](Runtime& rt) -> GameObject& { return buildCar(rt, spec); }};
}

}  // namespace engine
