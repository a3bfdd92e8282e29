// Physics figures, printed and never asserted: the cost of one fixed step
// with one car on a course of about 2,000 colliders, and how many simulated
// seconds of autopilot driving the machine runs per wall-clock second.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/vehicle/Autopilot.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/CarFactory.h"
#include "engine/vehicle/CarSpec.h"
#include "engine/vehicle/TestCourse.h"

namespace {
using namespace engine;

const std::vector<CarSpec>& cars() {
  static const auto c = loadCarSpecs(std::string(STUNTLINE_ASSET_DIR) + "/cars.json");
  return c;
}

struct Drive {
  Runtime rt;
  TestCourse course;
  GameObject* car = nullptr;
  Autopilot* pilot = nullptr;
  explicit Drive(int blocks) {
    PhysicsWorld::install(rt);
    course = buildTestCourse(rt, {blocks});
    car = &buildCar(rt, cars()[0]);
    car->transform().setPosition(course.start);
    pilot = &car->addComponent<Autopilot>();
    pilot->route = course.route;
    rt.tick();
  }
  void restartIfDone() {
    if (!pilot->finished()) return;
    car->getComponent<CarController>()->teleport(course.start, course.startRotation);
    pilot->restart();
  }
};

void BM_PhysicsStepOneCar2000Colliders(benchmark::State& state) {
  Drive d(int(state.range(0)));
  PhysicsWorld& world = *PhysicsWorld::of(d.rt);
  for (auto _ : state) {
    d.rt.tick();  // one frame = one fixed step on the 1/60 clock
    d.restartIfDone();
  }
  state.counters["colliders"] = double(d.course.colliders);
  state.counters["bodies"] = double(world.bodyCount());
}
BENCHMARK(BM_PhysicsStepOneCar2000Colliders)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_AutopilotSimSecondsPerWallSecond(benchmark::State& state) {
  double simulated = 0.0, wall = 0.0;
  for (auto _ : state) {
    Drive d(2000);
    auto t0 = std::chrono::steady_clock::now();
    double s0 = d.rt.time().time;
    while (!d.pilot->finished() && d.rt.time().time - s0 < 60.0) d.rt.tick();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    simulated += d.rt.time().time - s0;
  }
  state.counters["simSecondsPerWallSecond"] = simulated / std::max(wall, 1e-9);
}
BENCHMARK(BM_AutopilotSimSecondsPerWallSecond)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
