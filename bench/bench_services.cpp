// What one game-services report costs on the local platform: a score post and an
// achievement report, each one transaction in services.db on the service's own
// thread, timed from the call until the thread is idle again. Figures only.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/sdk/services/LocalGameServices.h"

namespace {

namespace fs = std::filesystem;

engine::GameServicesCatalogue catalogue() {
  engine::GameServicesCatalogue c{"board", "Board", {}};
  for (int i = 0; i < 23; ++i) c.achievements.push_back({"a" + std::to_string(i), "A", ""});
  return c;
}

struct SignedIn {
  explicit SignedIn(const char* name)
      : dir(fs::temp_directory_path() / ("stuntline-bench-" + std::to_string(getpid()) + "-" + name)) {
    fs::remove_all(dir);
    engine::LocalGameServicesOptions o;
    o.dataDir = dir;
    services = std::make_unique<engine::LocalGameServices>(rt, catalogue(), o);
    services->authenticate({});
    services->waitIdle();
    rt.mainThread().drain();
  }
  ~SignedIn() {
    services.reset();
    fs::remove_all(dir);
  }
  engine::Runtime rt;
  fs::path dir;
  std::unique_ptr<engine::LocalGameServices> services;
};

void PostScoreUntilSaved(benchmark::State& state) {
  SignedIn s("score");
  long long n = 0;
  for (auto _ : state) {
    s.services->reportScore("board", ++n, {});
    s.services->waitIdle();
    s.rt.mainThread().drain();
  }
}
BENCHMARK(PostScoreUntilSaved)->Unit(benchmark::kMicrosecond);

void ReportAchievementUntilSaved(benchmark::State& state) {
  SignedIn s("achievement");
  int n = 0;
  for (auto _ : state) {
    s.services->reportProgress("a" + std::to_string(n++ % 23), 100, {});
    s.services->waitIdle();
    s.rt.mainThread().drain();
  }
}
BENCHMARK(ReportAchievementUntilSaved)->Unit(benchmark::kMicrosecond);

// The caller's side alone: what a frame pays to hand a report over.
void HandOverAReport(benchmark::State& state) {
  SignedIn s("handover");
  long long n = 0;
  for (auto _ : state) {
    s.services->reportScore("board", ++n, {});
    state.PauseTiming();  // the thread's share is timed above, not here
    s.services->waitIdle();
    s.rt.mainThread().drain();
    state.ResumeTiming();
  }
}
BENCHMARK(HandOverAReport)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
