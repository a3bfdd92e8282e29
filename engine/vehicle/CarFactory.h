// Builds a drivable car from a template of cars.json: the object with its
// Rigidbody, box collider, CarController, camera settings and visual parts.
// The caller picks the driver (add a PlayerDriver, Autopilot, ...) and the tag.
#pragma once
#include "engine/core/Runtime.h"
#include "engine/vehicle/CarSpec.h"

namespace engine {

GameObject& buildCar(Runtime& rt, const CarSpec& spec);
// For Runtime::instantiate(carTemplate(spec), position, rotation).
Template carTemplate(const CarSpec& spec);

}  // namespace engine
