// Every car, stock and fully upgraded, over fixtures of the shipped stunt pieces (two
// ramp-gap-rise jumps, a loop, a wall ride and a jump onto a moving platform; corkscrews of both
// hands) in the real level scene on the autopilot: they land, leave the loop and come out of the
// corkscrews on their wheels, with no fall and no recovery.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "app/LevelCheckCommand.h"
#include "tests/support/Harness.h"
#include "tests/support/LogWatch.h"

namespace {
using namespace game::track;

constexpr const char* kHops = R"({"name": "Fixture Hops", "mode": "stunt", "width": 9, "edges": "rails",
 "altitude": 120, "spawn": 5, "finish": 700, "stars": {"firstCar": 1, "bestCar": 1},
 "pieces": [{"piece": "straight", "length": 100}, {"piece": "ramp", "length": 16, "height": 3.2},
            {"piece": "gap", "length": 22, "drop": 2}, {"piece": "rise", "length": 30, "height": -1.2},
            {"piece": "straight", "length": 60}, {"piece": "ramp", "length": 14, "height": 2.8},
            {"piece": "gap", "length": 18, "drop": 1.2}, {"piece": "rise", "length": 30, "height": -1.6},
            {"piece": "straight", "length": 60}, {"piece": "loop", "radius": 9},
            {"piece": "straight", "length": 30}, {"piece": "wallride", "turn": 60, "radius": 50, "bank": 45},
            {"piece": "straight", "length": 10}, {"piece": "wallride", "turn": -60, "radius": 50, "bank": 45},
            {"piece": "straight", "length": 20}, {"piece": "ramp", "length": 12, "height": 2.2},
            {"piece": "gap", "length": 12, "drop": 0.8}, {"piece": "platform", "length": 18, "travel": 2.5, "speed": 2},
            {"piece": "straight", "length": 120}],
 "items": [{"type": "checkpoint", "at": 420}]})";

// A corkscrew of each hand and length a level may have, a boost pad before each, then a jump off the second.
constexpr const char* kScrews = R"({"name": "Fixture Screws", "mode": "stunt", "width": 8, "edges": "rails",
 "altitude": 120, "spawn": 5, "finish": 720, "stars": {"firstCar": 1, "bestCar": 1},
 "pieces": [{"piece": "straight", "length": 100}, {"piece": "corkscrew", "length": 120, "roll": 360},
            {"piece": "straight", "length": 60}, {"piece": "corkscrew", "length": 240, "roll": -720},
            {"piece": "straight", "length": 60}, {"piece": "ramp", "length": 14, "height": 2.8},
            {"piece": "gap", "length": 18, "drop": 1.2}, {"piece": "rise", "length": 30, "height": -1.6},
            {"piece": "straight", "length": 120}],
 "items": [{"type": "boost", "at": 60, "speed": 25}, {"type": "checkpoint", "at": 225},
           {"type": "boost", "at": 240, "speed": 25}]})";

struct Rollover {
  int car;
  bool full;
};

class CarsStayOnTheirWheels : public ::testing::TestWithParam<Rollover> {
 protected:
  // The fixture level written out and driven by the case's car through the real level scene.
  void driveClean(const char* name, const char* level) {
    const Rollover& c = GetParam();
    testkit::TempDir dir;
    const auto file = dir.path() / name;
    std::ofstream(file) << level;
    testkit::LogCapture log;
    CheckResult r = app::runLevelFile(file.string(), carSetup(c.car, c.full));
    ASSERT_TRUE(r.loaded) << r.error;
    EXPECT_TRUE(r.finished && r.falls == 0 && r.recoveries == 0) << describe(r);
  }
};

TEST_P(CarsStayOnTheirWheels, OverTheFixtureJumpsAndLoop) { driveClean("hops.json", kHops); }

TEST_P(CarsStayOnTheirWheels, RoundBothHandsOfCorkscrew) { driveClean("screws.json", kScrews); }

// Every car, stock and fully upgraded: the van and the pickup are tall and heavy, the sports car,
// the muscle car and the wedge low and long, the micro short.
INSTANTIATE_TEST_SUITE_P(Cars, CarsStayOnTheirWheels, ::testing::ValuesIn([] {
                           std::vector<Rollover> all;
                           for (int car = 0; car < 10; ++car)
                             for (bool full : {false, true}) all.push_back({car, full});
                           return all;
                         }()),
                         [](const auto& info) {
                           return "car" + std::to_string(info.param.car) + (info.param.full ? "_full" : "_stock");
                         });

}  // namespace
