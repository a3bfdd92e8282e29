// Shared set-up for the vehicle tests: a fresh runtime with physics, a long
// flat road and a car from assets/cars.json.
#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/CarFactory.h"
#include "engine/vehicle/CarSpec.h"

namespace vehicletest {

inline const std::vector<engine::CarSpec>& specs() {
  static const std::vector<engine::CarSpec> s = engine::loadCarSpecs(STUNTLINE_SOURCE_DIR "/assets/cars.json");
  return s;
}

struct FlatTrack {
  engine::Runtime rt;
  engine::GameObject* car = nullptr;
  engine::CarController* ctl = nullptr;

  explicit FlatTrack(int carIndex = 0) {
    engine::PhysicsWorld::install(rt);
    // 6 km of road: long enough for any car to reach its nitro top speed.
    auto& road = rt.createObject("Road");
    road.transform().setPosition({0, -0.5f, 2900});
    road.addComponent<engine::BoxCollider>().size = {40, 1, 6000};
    car = &engine::buildCar(rt, specs()[carIndex]);
    car->transform().setPosition({0, 0.8f, 0});
    ctl = car->getComponent<engine::CarController>();
    rt.runSeconds(0.5);  // wake up and settle on the springs
  }
  // Seconds of game time until the car reaches kmh, or -1.
  double secondsTo(float kmh, double limit) {
    double t0 = rt.time().time;
    while (rt.time().time - t0 < limit) {
      rt.tick();
      if (ctl->speedKmh() >= kmh) return rt.time().time - t0;
    }
    return -1.0;
  }
};

}  // namespace vehicletest
