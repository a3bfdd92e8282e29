/*
 * Drives one car over the test course, either timed with a JSON line as the result or up to a
 * moment that is drawn as a PNG. Both paths load the specs with specsFor, which settles bad input
 * before a Runtime or window exists, then build the same scene with setUpDrive. The autopilot
 * steers while the caller ticks the Runtime, and EndWatcher reports the arrival by a flag that
 * driveTest polls.
 */
#include "app/DriveCommand.h"
#include "app/WindowedRunner.h"

#include <cmath>
#include <iostream>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/vehicle/Autopilot.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/CarFactory.h"
#include "engine/vehicle/CarSpec.h"
#include "engine/vehicle/ChaseCamera.h"
#include "engine/vehicle/TestCourse.h"
#include "game/state/AssetFolder.h"

namespace app {
namespace {
// Sits on the course's end trigger and notes when the car drives in.
class EndWatcher : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> car;
  bool reached = false;
  void onTriggerEnter(engine::Collider& other) override {
    // Other colliders may enter the trigger as well, so the object is compared by identity.
    if (&other.gameObject() == car.get()) reached = true;
  }
};

std::vector<engine::CarSpec> specsFor(const DriveTestOptions& o) {
  std::filesystem::path file = o.carsFile.empty() ? game::assetFolder() / "cars.json" : o.carsFile;
  std::vector<engine::CarSpec> specs = engine::loadCarSpecs(file);
  // Callers index the list with o.car unchecked, so the range is settled here: with eight cars 0
  // to 7 pass, while 8 or -1 throws.
  if (o.car < 0 || o.car >= int(specs.size()))
    throw std::out_of_range("--car " + std::to_string(o.car) + ": " + file.string() + " has cars 0.." +
                            std::to_string(specs.size() - 1));
  return specs;
}

// The course, the car on its start and the autopilot at the wheel; the same for the run and the picture.
struct Drive {
  engine::GameObject* car = nullptr;
  EndWatcher* watcher = nullptr;
};

// Expects a Runtime without a course or car. Both pointers returned belong to objects of rt and
// must not be used once it is gone.
Drive setUpDrive(engine::Runtime& rt, const DriveTestOptions& o, const engine::CarSpec& spec) {
  engine::PhysicsWorld::install(rt);
  engine::TestCourse course = engine::buildTestCourse(rt);
  engine::GameObject& car = engine::buildCar(rt, spec);
  car.transform().setPosition(course.start);
  car.transform().setRotation(course.startRotation);
  auto& pilot = car.addComponent<engine::Autopilot>();
  pilot.route = course.route;
  pilot.boost = o.boost;
  auto& watcher = course.end->addComponent<EndWatcher>();
  watcher.car = car.handle();
  return {&car, &watcher};
}
}  // namespace

DriveTestResult driveTest(const DriveTestOptions& o) {
  std::vector<engine::CarSpec> specs = specsFor(o);
  engine::Runtime rt;
  Drive d = setUpDrive(rt, o, specs[std::size_t(o.car)]);

  DriveTestResult r;
  r.car = specs[std::size_t(o.car)].name;
  r.carIndex = o.car;
  auto* ctl = d.car->getComponent<engine::CarController>();
  // Counted in game time, so the machine's speed does not change the result. The flag is looked at
  // between ticks: the time is that of the tick in which the car arrived, or the first at or past
  // maxSeconds.
  while (rt.time().time < o.maxSeconds && !d.watcher->reached) {
    rt.tick();
    r.topSpeedKmh = std::max(r.topSpeedKmh, double(std::fabs(ctl->speedKmh())));
  }
  r.time = rt.time().time;
  r.reachedEnd = d.watcher->reached;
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
  // Rounded to milliseconds and to tenths of km/h: 12.34567 s becomes 12345.67, then 12346, then
  // 12.346.
  nlohmann::json line = {{"time", std::round(r.time * 1000.0) / 1000.0},
                         {"topSpeedKmh", std::round(r.topSpeedKmh * 10.0) / 10.0},
                         {"reachedEnd", r.reachedEnd},
                         {"car", r.car},
                         {"carIndex", r.carIndex}};
  out << line.dump() << std::endl;
  return r.reachedEnd ? 0 : 1;
}

int runDriveTest(const DriveTestOptions& o) { return runDriveTest(o, std::cout); }

// Ticks until game time reaches after, whatever the end trigger or maxSeconds say. The 1e-9 keeps
// a sum of steps that falls a hair short from costing an extra tick: after = 1 takes 60 steps,
// after = 0 none.
int runDriveScreenshot(const DriveShotOptions& o) {
  // Data first: a bad cars file or index is named before any window opens.
  std::vector<engine::CarSpec> specs;
  try {
    specs = specsFor(o.drive);
  } catch (const std::exception& e) {
    std::cerr << "stuntline --drive-test: " << e.what() << "\n";
    return 2;
  }
  // Fixed 1/60 s steps as in the plain drive test, so the picture shows that very drive.
  PictureRun picture(o.width, o.height);
  if (!picture.ok()) return 3;
  engine::Runtime& rt = picture.rt();
  Drive d = setUpDrive(rt, o.drive, specs[std::size_t(o.drive.car)]);
  auto& camObj = rt.createObject("ChaseCamera");
  camObj.addComponent<engine::Camera>().fieldOfView = 60.0f;
  camObj.addComponent<engine::ChaseCamera>().setTarget(d.car);

  while (rt.time().time + 1e-9 < o.after) rt.tick();
  if (!picture.writePng(o.file)) return 2;
  glm::vec3 p = d.car->transform().position();
  engine::logInfo("drive-test screenshot: wrote ", o.file, " (", o.width, "x", o.height, ", ",
                  specs[std::size_t(o.drive.car)].name, " after ", o.after, " s at ", p.x, ", ", p.y, ", ", p.z, ")");
  return 0;
}

}  // namespace app
