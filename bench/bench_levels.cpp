// Reading and checking a level file, as the level selection and --check-levels do for every
// level: the shipped first GT level, and that level's opening stretched to 400 pieces (all
// straights, or straights and gentle bends) — the size a hand-made file could reach. Figures only.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "game/state/AssetFolder.h"
#include "game/track/Track.h"

namespace {

std::string shippedLevel() {
  std::ifstream in(game::assetFolder() / "levels/gt/level01.json", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The first GT level with its pieces replaced by `count` pieces; `bends` puts a 20-degree bend
// (left, then right) after every third straight.
std::string longLevel(int count, bool bends) {
  nlohmann::json doc = nlohmann::json::parse(shippedLevel());
  nlohmann::json pieces = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    if (bends && i % 4 == 3)
      pieces.push_back({{"piece", "curve"}, {"turn", (i / 4) % 2 ? -20 : 20}, {"radius", 120}});
    else
      pieces.push_back({{"piece", "straight"}, {"length", 40}});
  }
  doc["pieces"] = pieces;
  return doc.dump();
}

void ParseLevel(benchmark::State& state, const std::string& text) {
  for (auto _ : state) benchmark::DoNotOptimize(game::track::parseLevel(text, "bench.json"));
  state.counters["bytes"] = double(text.size());
}

void ShippedLevel01(benchmark::State& state) { ParseLevel(state, shippedLevel()); }
void Straights400(benchmark::State& state) { ParseLevel(state, longLevel(400, false)); }
void StraightsAndBends400(benchmark::State& state) { ParseLevel(state, longLevel(400, true)); }

}  // namespace

BENCHMARK(ShippedLevel01)->Unit(benchmark::kMillisecond);
BENCHMARK(Straights400)->Unit(benchmark::kMillisecond);
BENCHMARK(StraightsAndBends400)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
