// What the level check drives and what it reports: the car set-ups a player
// can reach (car, and how many of each stat's four purchases are bought), the
// result of one run of the real level scene, and the line printed for it. The
// run itself is the level scene's (app/LevelCheckCommand); there are no race
// rules here.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "game/state/UpgradeTables.h"
#include "game/track/Track.h"

namespace game::track {

// A car as the store holds it after some purchases: steps[stat] of 0..4, Stat order.
struct CheckSetup {
  std::string label = "first";
  int car = 0;
  std::array<int, kStats> steps{};
  bool bestBand = false;  // held to the level's best-car band instead of its first-car band
};

CheckSetup firstSetup();     // car 0 at first-run values
CheckSetup tutorialSetup();  // car 0 after the tutorial's two purchases (speed and handling)
CheckSetup carSetup(int car, bool full);
CheckSetup bestSetup();  // the dearest car with every purchase: held to the best-car band
// "first", "tutorial", "car:N:stock", "car:N:full", "best", "both" (first and best); nullopt if unknown.
std::optional<std::vector<CheckSetup>> parseCheckSetups(const std::string& text);

struct CheckResult {
  std::string file, name, setup;
  bool loaded = false;
  std::string error;  // the loader's message when not loaded
  bool finished = false;
  double time = 0.0;  // the level timer at the result: intro + drive + the finish's delay
  int stars = 0;
  int coins = 0, coinsPlaced = 0, coinReward = 0;
  double topSpeedKmh = 0.0;
  int falls = 0;
  // Put back on the road by the net (on its roof or side, stuck, below the floor): a car the check
  // holds to staying on its wheels.
  int recoveries = 0;
  std::string firstRecovery;  // why, and where along the track
  float reached = 0.0f;       // metres along the track where the car was last seen
  float firstFall = -1.0f;    // metres along the track of the first fall
  DesignBand band;
};

// Finished with no fall, at least 10 s, and at least the stars the file was designed for.
bool withinBand(const CheckResult& r, bool bestBand);
std::string describe(const CheckResult& r);  // the one line the check command prints

}  // namespace game::track
