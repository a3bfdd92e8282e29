// Headless frame cost: the splash as shipped, a scene of 2,000 objects, and a
// frame that wrote nothing to the store. Figures only.
#include <benchmark/benchmark.h>

#include "app/GameApp.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/store/PrefStore.h"

namespace {

app::AppOptions options() {
  app::AppOptions o;
  o.headless = true;
  o.memoryStore = true;
  return o;
}

void BM_SplashFrame(benchmark::State& state) {
  engine::setLogLevel(engine::LogLevel::Warn);
  app::AppOptions o = options();
  // 0: the local ad networks as shipped; 1: ads off (the null networks).
  if (state.range(0) == 1) o.ads = "off";
  app::GameApp game(o);
  game.start();
  for (auto _ : state) {
    game.runtime().tick();
    if (game.runtime().activeSceneName() != "Splash") {
      state.PauseTiming();
      game.runtime().loadScene("Splash");
      game.runtime().tick();
      state.ResumeTiming();
    }
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SplashFrame)->Arg(0)->Arg(1);

struct Spinner : engine::Behaviour {
  void update() override { transform().localPosition.y += time().deltaTime; }
};

void BM_TwoThousandObjects(benchmark::State& state) {
  engine::setLogLevel(engine::LogLevel::Warn);
  engine::Runtime rt;
  const int inactiveShare = int(state.range(0));
  for (int i = 0; i < 2000; ++i) {
    auto& o = rt.createObject("Obj" + std::to_string(i));
    o.addComponent<Spinner>();
    if (i % 100 < inactiveShare) o.setActive(false);
  }
  rt.tick();
  for (auto _ : state) rt.tick();
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TwoThousandObjects)->Arg(0)->Arg(90);

void BM_FrameThatWroteNothing(benchmark::State& state) {
  // The store first: the Runtime commits it one last time as it goes.
  auto store = engine::PrefStore::inMemory();
  engine::Runtime rt;
  rt.setStore(store.get());
  rt.tick();
  for (auto _ : state) rt.tick();
}
BENCHMARK(BM_FrameThatWroteNothing);

}  // namespace

BENCHMARK_MAIN();
