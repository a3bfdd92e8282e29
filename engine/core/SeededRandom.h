// The one seeded random source for what must come out the same on every run (scenery placed
// by a level's name, the test course's trees, the flames of an effect): a 32-bit linear
// congruential step, floats in [0, 1). Not for draws of the game's rules.
#pragma once
#include <cstdint>
#include <string_view>

namespace engine {

class SeededRandom {
 public:
  explicit SeededRandom(std::uint32_t seed = 12345u) : state_(seed) {}
  // Seeded by a name (FNV-1a), so each level keeps its own sequence whatever else changes.
  static SeededRandom fromName(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char ch : name) h = (h ^ static_cast<std::uint32_t>(ch)) * 16777619u;
    return SeededRandom(h);
  }
  float operator()() {
    state_ = state_ * 1664525u + 1013904223u;
    return float(state_ >> 8) / float(1u << 24);
  }

 private:
  std::uint32_t state_;
};

}  // namespace engine
