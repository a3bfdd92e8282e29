// Free mode: building the open map (road, bank, town, park, arena, trees and
// their colliders) and a headless frame of it with the car driving. Figures only.
#include <benchmark/benchmark.h>

#include "app/GameApp.h"
#include "engine/core/Log.h"
#include "engine/vehicle/Autopilot.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/PlayerDriver.h"
#include "game/freedrive/FreeModeSettings.h"
#include "game/freedrive/freeModeController.h"
#include "game/track/TrackLayout.h"

namespace {

app::AppOptions options() {
  app::AppOptions o;
  o.headless = true;
  o.memoryStore = true;
  o.startScene = "FreeMode";
  return o;
}

void BM_FreeModeSceneLoad(benchmark::State& state) {
  engine::setLogLevel(engine::LogLevel::Warn);
  app::GameApp game(options());
  game.start();
  for (auto _ : state) {
    game.runtime().loadScene("FreeMode");
    game.runtime().tick();  // the load happens at the end of this frame
  }
}
BENCHMARK(BM_FreeModeSceneLoad)->Unit(benchmark::kMillisecond);

void BM_FreeModeDrivingFrame(benchmark::State& state) {
  engine::setLogLevel(engine::LogLevel::Warn);
  app::GameApp game(options());
  game.start();
  game.runtime().tick();
  auto* fm = game::freeModeController::instance();
  engine::GameObject* car = fm ? fm->car.get() : nullptr;
  if (!car) {
    state.SkipWithError("no car in free mode");
    return;
  }
  // Up the hill road and over its crest: 1,500 frames (25 s) keep the car on the move throughout.
  for (auto* d : car->getComponents<engine::PlayerDriver>()) d->setEnabled(false);
  auto& pilot = car->addComponent<engine::Autopilot>();
  const auto road = game::track::layoutTrack(game::loadFreeModeFile(game::freeModeFilePath()).hillRoad);
  for (std::size_t i = 10; i < road.samples.size(); i += 3)
    pilot.route.push_back({road.samples[i].position + glm::vec3(0, 0.5f, 0), 70.0f});
  car->getComponent<engine::CarController>()->setDriver(&pilot);
  const glm::vec3 from = car->transform().position();
  for (auto _ : state) game.runtime().tick();
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["metres"] = glm::length(car->transform().position() - from);
}
BENCHMARK(BM_FreeModeDrivingFrame)->Iterations(1500);

}  // namespace

BENCHMARK_MAIN();
