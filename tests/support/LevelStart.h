// The start of a level scene for a harness: ads off (the level's logic, not the
// ads between its panels), the tutorial over, sound on, optionally car 0 tuned
// to fixed values (so a change of the first-run tables moves no test) and
// further keys. One helper for the level tests instead of a copy in each.
#pragma once
#include <functional>
#include <string>

#include "tests/support/Harness.h"

namespace testkit {

struct LevelStart {
  std::string scene = "LevelsScene";
  int level = -1;         // the chosen level of the scene's mode; -1: whatever the store says (level 1)
  bool tunedCar = false;  // car 0 at 130 km/h, torque 21000, 40 degrees, nitro 200
  int tutorial = 16;      // "TutStates"
  std::string ads = "off";
  std::function<void(game::Prefs)> more = {};
};

HarnessOptions levelStart(LevelStart s = {});

}  // namespace testkit
