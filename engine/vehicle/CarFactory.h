// Builds a drivable car from a template of cars.json: the object with its
// Rigidbody, box collider, CarController, camera settings and visual parts
// (meshes from CarMeshes). The caller picks the driver (add a PlayerDriver,
// Autopilot, ...) and the tag. Also builds parked cars for showrooms.
#pragma once
#include "engine/core/Runtime.h"
#include "engine/vehicle/CarSpec.h"

namespace engine {

GameObject& buildCar(Runtime& rt, const CarSpec& spec);
// For Runtime::instantiate(carTemplate(spec), position, rotation).
Template carTemplate(const CarSpec& spec);
// The same looks with no body, collider or controller: nothing simulates, the
// wheels rest where cars.json puts them. Named after the car, like buildCar.
GameObject& buildParkedCar(Runtime& rt, const CarSpec& spec, Transform* parent = nullptr);
// How far above the ground a parked car's origin sits when its tyres touch it.
float parkedCarLift(const CarSpec& spec);

}  // namespace engine
