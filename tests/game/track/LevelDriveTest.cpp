// Every shipped level, driven to its finish by the autopilot with car 0 at
// first-run values and with the best car fully upgraded, inside the star band
// its file was designed for. One test per level and car, so ctest runs them side by side.
#include <gtest/gtest.h>

#include "game/track/LevelCheck.h"

namespace {
using namespace game::track;

struct Case {
  Mode mode;
  int index;
  bool best;
};

std::vector<Case> allCases() {
  std::vector<Case> v;
  for (Mode m : {Mode::GT, Mode::Stunt})
    for (int i = 0; i < kLevelsPerMode; ++i)
      if (std::filesystem::exists(levelFilePath(m, i)))
        for (bool best : {false, true}) v.push_back({m, i, best});
  return v;
}

class LevelDrive : public ::testing::TestWithParam<Case> {};

TEST_P(LevelDrive, AutopilotFinishesInsideTheDesignedBand) {
  const Case& c = GetParam();
  CheckResult r = checkLevel(levelFilePath(c.mode, c.index), c.best ? bestCar() : firstRunCar());
  ASSERT_TRUE(r.loaded) << r.error;
  EXPECT_TRUE(withinBand(r, c.best)) << describe(r) << " (designed for at least "
                                     << (c.best ? r.band.bestCarStars : r.band.firstCarStars) << " stars)";
  RecordProperty("result", describe(r));
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelDrive, ::testing::ValuesIn(allCases()), [](const auto& info) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%02d_%s", modeName(info.param.mode), info.param.index + 1,
                info.param.best ? "bestCar" : "firstCar");
  return std::string(name);
});

}  // namespace
