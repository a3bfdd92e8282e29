// The level check: loads a level file, builds it in a runtime of its own with
// physics only, and lets TrackPilot drive one car over it on the fixed 1/60 s
// clock, applying the level's pickup and zone rules to the car the way the
// race code does (coins, nitro gauge, speed zones, checkpoints, falls revived
// at the last checkpoint). It reports the run; it is not the level scene.
#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "game/track/Track.h"

namespace game::track {

// One car as the store would set it up: the cars.json template and the four upgrade values.
struct CheckCar {
  std::string label = "car0-first";
  int templateIndex = 0;
  float speedKmh = 100.0f;
  float nitroKmh = 180.0f;
  float torque = 20000.0f;
  float steerDeg = 32.0f;
};
// Car 0 at its first-run values, car 0 part upgraded, and the best car (9) with every upgrade bought.
CheckCar firstRunCar();
CheckCar midCar();
CheckCar bestCar();

// The intro countdown holds the car this long while the run timer already counts.
inline constexpr double kIntroSeconds = 3.0;
// The finish reaches the level controller half a second after the line.
inline constexpr double kFinishDelay = 0.5;

struct CheckResult {
  std::string file, name;
  bool loaded = false;
  std::string error;  // the loader's message when not loaded
  bool finished = false;
  double time = 0.0;  // the run timer at the finish: intro + drive + finish delay
  int stars = 0;
  int coins = 0, coinsPlaced = 0;
  double topSpeedKmh = 0.0;
  int falls = 0;
  float reached = 0.0f;     // metres along the track where the car was last seen
  float firstFall = -1.0f;  // metres along the track of the first fall
  DesignBand band;
};

// 3 from 10 s up to 50 s, 2 up to 90 s, 1 after, 0 under 10 s.
int starsForTime(double seconds);
CheckResult checkLevel(const std::filesystem::path& file, const CheckCar& car, double maxSeconds = 240.0);
// The same run in a runtime the caller made (with a renderer, say): `ready` sees the car
// before it moves, and the run stops early once `stop` says so.
struct CheckHooks {
  std::function<void(engine::GameObject& car)> ready;
  std::function<bool()> stop;
};
CheckResult checkLevelIn(engine::Runtime& rt, const LevelDef& level, const CheckCar& car, double maxSeconds,
                         const CheckHooks& hooks);
// Finished with no fall, at least 10 s, and at least the stars the file was designed for with this car.
bool withinBand(const CheckResult& r, bool bestCarRun);
std::string describe(const CheckResult& r);  // the one line the check command prints

}  // namespace game::track
