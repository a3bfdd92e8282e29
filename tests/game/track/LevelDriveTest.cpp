// Every shipped level, driven to its finish by the autopilot with car 0 at
// first-run values and with the best car fully upgraded, inside the star band
// its file was designed for, and with car 0 part upgraded (no band: finished
// with no fall). One test per level and car, so ctest runs them side by side.
#include <gtest/gtest.h>

#include "game/track/LevelCheck.h"

namespace {
using namespace game::track;

enum class Setup { First, Mid, Best };
struct Case {
  Mode mode;
  int index;
  Setup setup;
};

std::vector<Case> allCases() {
  std::vector<Case> v;
  for (Mode m : {Mode::GT, Mode::Stunt})
    for (int i = 0; i < kLevelsPerMode; ++i)
      if (std::filesystem::exists(levelFilePath(m, i)))
        for (Setup s : {Setup::First, Setup::Mid, Setup::Best}) v.push_back({m, i, s});
  return v;
}

class LevelDrive : public ::testing::TestWithParam<Case> {};

TEST_P(LevelDrive, AutopilotFinishesInsideTheDesignedBand) {
  const Case& c = GetParam();
  const bool best = c.setup == Setup::Best;
  CheckResult r = checkLevel(levelFilePath(c.mode, c.index), best                    ? bestCar()
                                                             : c.setup == Setup::Mid ? midCar()
                                                                                     : firstRunCar());
  ASSERT_TRUE(r.loaded) << r.error;
  if (c.setup == Setup::Mid) {
    EXPECT_TRUE(r.finished && r.falls == 0) << describe(r);
  } else {
    EXPECT_TRUE(withinBand(r, best)) << describe(r) << " (designed for at least "
                                     << (best ? r.band.bestCarStars : r.band.firstCarStars) << " stars)";
  }
  RecordProperty("result", describe(r));
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelDrive, ::testing::ValuesIn(allCases()), [](const auto& info) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%02d_%s", modeName(info.param.mode), info.param.index + 1,
                info.param.setup == Setup::Best  ? "bestCar"
                : info.param.setup == Setup::Mid ? "midCar"
                                                 : "firstCar");
  return std::string(name);
});

}  // namespace
