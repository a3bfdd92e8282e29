// Memory over a long headless run: the first GT level ("LevelsScene") reloaded again and again,
// six seconds of play each time, the autopilot driving off after the countdown (pickups, nitro and their one-shot
// sounds), as the level check and a player's retries do. Reports the resident size after the first 50 reloads and after
// all of them, the growth per reload, and the voices the null sound device still keeps. Figures only.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>

#include "app/GameApp.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/store/PrefStore.h"

namespace {

double residentKb() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

void LevelReloads(benchmark::State& state) {
  engine::setLogLevel(engine::LogLevel::Warn);
  app::AppOptions o;
  o.headless = true;
  o.memoryStore = true;
  o.ads = "off";
  o.startScene = "LevelsScene";
  o.autopilot = true;  // drives off after the countdown: pickups, nitro and their sounds
  const int reloads = int(state.range(0));
  for (auto _ : state) {
    app::GameApp game(o);
    // A player's settings: sound on, the tutorial done.
    game.store().setFloat("Sound", 1.0f);
    game.store().setInt("TutStates", 16);
    game.start();
    double after50 = 0;
    for (int i = 0; i < reloads; ++i) {
      game.runtime().runSeconds(6.0);
      game.runtime().loadScene("LevelsScene");
      game.runtime().tick();
      if (i == 49) after50 = residentKb();
    }
    const double end = residentKb();
    state.counters["rss_after_50_kb"] = after50;
    state.counters["rss_end_kb"] = end;
    state.counters["growth_per_reload_kb"] = (end - after50) / double(reloads - 50);
    const auto* dev = dynamic_cast<const engine::NullAudioDevice*>(game.runtime().service<engine::AudioDevice>());
    state.counters["voices_kept"] = dev ? double(dev->voices().size()) : -1;
  }
}

}  // namespace

BENCHMARK(LevelReloads)->Arg(301)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
