#include "app/DriveCommand.h"

#include <cmath>
#include <iostream>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/vehicle/Autopilot.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/CarFactory.h"
#include "engine/vehicle/CarSpec.h"
#include "engine/vehicle/TestCourse.h"

namespace app {
namespace {
// Sits on the course's end trigger and notes when the car drives in.
class EndWatcher : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> car;
  bool reached = false;
  void onTriggerEnter(engine::Collider& other) override {
    if (&other.gameObject() == car.get()) reached = true;
  }
};
}  // namespace

DriveTestResult driveTest(const DriveTestOptions& o) {
  std::filesystem::path file = o.carsFile.empty() ? std::filesystem::path(STUNTLINE_ASSET_DIR) / "cars.json" : o.carsFile;
  std::vector<engine::CarSpec> specs = engine::loadCarSpecs(file);
  if (o.car < 0 || o.car >= int(specs.size()))
    throw std::out_of_range("--car " + std::to_string(o.car) + ": " + file.string() + " has cars 0.." +
                            std::to_string(specs.size() - 1));

  engine::Runtime rt;
  engine::PhysicsWorld::install(rt);
  engine::TestCourse course = engine::buildTestCourse(rt);
  engine::GameObject& car = engine::buildCar(rt, specs[o.car]);
  car.transform().setPosition(course.start);
  car.transform().setRotation(course.startRotation);
  auto& pilot = car.addComponent<engine::Autopilot>();
  pilot.route = course.route;
  pilot.boost = o.boost;
  auto& watcher = course.end->addComponent<EndWatcher>();
  watcher.car = car.handle();

  DriveTestResult r;
  r.car = specs[o.car].name;
  r.carIndex = o.car;
  auto* ctl = car.getComponent<engine::CarController>();
  while (rt.time().time < o.maxSeconds && !watcher.reached) {
    rt.tick();
    r.topSpeedKmh = std::max(r.topSpeedKmh, double(std::fabs(ctl->speedKmh())));
  }
  r.time = rt.time().time;
  r.reachedEnd = watcher.reached;
  return r;
}

int runDriveTest(const DriveTestOptions& o, std::ostream& out) {
  DriveTestResult r;
  try {
    r = driveTest(o);
  } catch (const std::exception& e) {
    std::cerr << "stuntline --drive-test: " << e.what() << "\n";
    return 2;
  }
  nlohmann::json line = {{"time", std::round(r.time * 1000.0) / 1000.0},
                         {"topSpeedKmh", std::round(r.topSpeedKmh * 10.0) / 10.0},
                         {"reachedEnd", r.reachedEnd},
                         {"car", r.car},
                         {"carIndex", r.carIndex}};
  out << line.dump() << std::endl;
  return r.reachedEnd ? 0 : 1;
}

int runDriveTest(const DriveTestOptions& o) { return runDriveTest(o, std::cout); }

}  // namespace app
