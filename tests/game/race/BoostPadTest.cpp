// Boost pads in the real level scene on the autopilot: a pad on the car's line
// pushes it past the top speed it reaches on its own, one beside the line is missed, and a
// level with none is the measure of both.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/LevelCheckCommand.h"
#include "tests/support/Harness.h"
#include "tests/support/LogWatch.h"

namespace {
using namespace game::track;

std::string padLevel(const std::string& pad) {
  return R"({"name": "Fixture Pad", "mode": "stunt", "width": 14, "edges": "rails", "altitude": 80,
   "spawn": 5, "finish": 560, "stars": {"firstCar": 1, "bestCar": 1},
   "pieces": [{"piece": "straight", "length": 600}], "items": [)" +
         pad + "]}";
}

double topSpeed(const std::string& level) {
  testkit::TempDir dir;
  const auto file = dir.path() / "pad.json";
  std::ofstream(file) << level;
  testkit::LogCapture log;
  CheckResult r = app::runLevelFile(file.string(), firstSetup());
  EXPECT_TRUE(r.loaded && r.finished) << describe(r);
  return r.topSpeedKmh;
}
}  // namespace

TEST(BoostPad, PushesTheCarThatDrivesOverItOnly) {
  const double none = topSpeed(padLevel(""));
  const struct {
    const char* what;
    std::string pad;
    double least, most;  // km/h over the level with no pad
  } cases[] = {
      {"on the line", R"({"type": "boost", "at": 300, "speed": 60})", 20.0, 60.0},
      {"beside the line", R"({"type": "boost", "at": 300, "offset": 4.5, "speed": 60})", -1.0, 1.0},
  };
  for (const auto& c : cases) {
    const double gain = topSpeed(padLevel(c.pad)) - none;
    EXPECT_GE(gain, c.least) << c.what;
    EXPECT_LE(gain, c.most) << c.what;
  }
}
