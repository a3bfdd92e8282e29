// Preference store costs the frame loop pays: the first run's burst of writes, a frame that
// changed one key, and the per-frame commit when nothing changed. Figures only.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/store/PrefStore.h"

namespace {

namespace fs = std::filesystem;

fs::path benchDir(const char* name) {
  return fs::temp_directory_path() / ("stuntline-bench-" + std::to_string(getpid()) + "-" + name);
}

void FirstRunWrite200KeysThenCommit(benchmark::State& state) {
  const fs::path dir = benchDir("first-run");
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dir);
    auto store = engine::PrefStore::open(dir);
    state.ResumeTiming();
    for (int k = 0; k < 200; ++k) store->setInt("key." + std::to_string(k), k);
    benchmark::DoNotOptimize(store->commit());
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
  fs::remove_all(dir);
}
BENCHMARK(FirstRunWrite200KeysThenCommit)->Unit(benchmark::kMillisecond);

void CommitOneChangedKey(benchmark::State& state) {
  const fs::path dir = benchDir("one-key");
  fs::remove_all(dir);
  auto store = engine::PrefStore::open(dir);
  int32_t n = 0;
  for (auto _ : state) {
    store->setInt("coins", ++n);
    benchmark::DoNotOptimize(store->commit());
  }
  store.reset();
  fs::remove_all(dir);
}
BENCHMARK(CommitOneChangedKey)->Unit(benchmark::kMicrosecond);

void CommitNothingPending(benchmark::State& state) {
  const fs::path dir = benchDir("idle");
  fs::remove_all(dir);
  auto store = engine::PrefStore::open(dir);
  for (int k = 0; k < 200; ++k) store->setInt("key." + std::to_string(k), k);
  store->commit();
  for (auto _ : state) benchmark::DoNotOptimize(store->commit());
  store.reset();
  fs::remove_all(dir);
}
BENCHMARK(CommitNothingPending);

}  // namespace

BENCHMARK_MAIN();
