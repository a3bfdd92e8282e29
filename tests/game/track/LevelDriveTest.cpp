// Every shipped level, played in the real level scene by the autopilot: with
// car 0 at first-run values and with the best car fully upgraded inside the
// star band its file was designed for, and with car 0 as the tutorial leaves
// it (no band: finished with no fall). One test per level and set-up, so
// ctest runs them side by side.
#include <gtest/gtest.h>

#include "app/LevelCheckCommand.h"
#include "tests/support/LogWatch.h"

namespace {
using namespace game::track;

enum class Setup { First, Tutorial, Best };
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
        for (Setup s : {Setup::First, Setup::Tutorial, Setup::Best}) v.push_back({m, i, s});
  return v;
}

class LevelDrive : public ::testing::TestWithParam<Case> {};

TEST_P(LevelDrive, AutopilotFinishesInsideTheDesignedBand) {
  const Case& c = GetParam();
  const bool best = c.setup == Setup::Best;
  testkit::LogCapture log;
  CheckResult r =
      app::runLevelFile(levelFilePath(c.mode, c.index).string(), best                         ? bestSetup()
                                                                 : c.setup == Setup::Tutorial ? tutorialSetup()
                                                                                              : firstSetup());
  ASSERT_TRUE(r.loaded) << r.error;
  if (c.setup == Setup::Tutorial) {
    EXPECT_TRUE(r.finished && r.falls == 0 && r.recoveries == 0) << describe(r);
  } else {
    EXPECT_TRUE(withinBand(r, best)) << describe(r) << " (designed for at least "
                                     << (best ? r.band.bestCarStars : r.band.firstCarStars) << " stars)";
  }
  RecordProperty("result", describe(r));
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelDrive, ::testing::ValuesIn(allCases()), [](const auto& info) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%02d_%s", modeName(info.param.mode), info.param.index + 1,
                info.param.setup == Setup::Best       ? "bestCar"
                : info.param.setup == Setup::Tutorial ? "tutorialCar"
                                                      : "firstCar");
  return std::string(name);
});

}  // namespace
