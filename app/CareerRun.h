// `stuntline --check-levels --check-setup career`: a player's career from a
// fresh save, on a save folder of its own. Levels in order (GT 1-15, then
// stunts 1-15), each played once in the real level scene by the autopilot and
// claimed; between levels the garage is used through its buttons by the
// written policy (careerPolicy). One line per level and a summary.
#pragma once
#include <array>
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

struct CareerLevel {
  std::string mode;  // "GT" or "stunt"
  int number = 0;    // 1..15
  int car = 0;
  std::array<int, 4> steps{};  // the driven car's purchases per stat (speed, nitro, acceleration, handling)
  bool finished = false;
  double time = 0.0;
  int stars = 0, coins = 0, balance = 0, totalStars = 0;
  std::vector<std::string> bought;  // what the garage bought before this level
};

struct CareerSummary {
  std::vector<CareerLevel> levels;
  int firstUpgradeAfter = -1;  // levels played before the first purchase of an upgrade step
  int firstCoinCarAfter = -1;  // ... of a car bought with coins only
  int firstStarCarAfter = -1;  // ... of a star car
  int stars = 0, coins = 0;    // at the end
  int unfinished = 0;
};

// The policy, as DIFFICULTY.md states it.
const char* careerPolicy();
CareerSummary runCareerLevels();
// Prints the lines and the summary; 0 when every level was finished, 1 otherwise.
int runCareer(std::ostream& out);

}  // namespace app
