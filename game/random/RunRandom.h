// The one random source of a level or free-drive run: seeded when the run's
// scene is built (from the machine's entropy, or from the replay being played)
// and written into the run's replay, so a playback draws the same sky, gift
// places and amounts. A Runtime service; draws outside a run get a fresh seed.
#pragma once
#include <cstdint>
#include <random>

namespace engine {
class Runtime;
}

namespace game {

class RunRandom {
 public:
  explicit RunRandom(std::uint64_t seed) { reseed(seed); }
  void reseed(std::uint64_t seed) {
    seed_ = seed;
    std::seed_seq s{std::uint32_t(seed), std::uint32_t(seed >> 32)};
    gen_.seed(s);
  }
  std::uint64_t seed() const { return seed_; }
  std::mt19937& generator() { return gen_; }

  static std::uint64_t freshSeed();
  // The running app's source, made on first use.
  static RunRandom& of(engine::Runtime& rt);

 private:
  std::uint64_t seed_ = 0;
  std::mt19937 gen_;
};

// Shorthand for the draw sites.
inline std::mt19937& runRandom(engine::Runtime& rt) { return RunRandom::of(rt).generator(); }

}  // namespace game
