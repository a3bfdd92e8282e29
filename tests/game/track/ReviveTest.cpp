// A car that leaves a sky track falls into the volume under it, comes back at
// the last checkpoint facing the way on, and the pilot drives on from there.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "game/track/LevelCheck.h"

namespace {
using namespace game::track;

TEST(LevelRevive, AFallComesBackAtTheLastCheckpointAndTheRunStillFinishes) {
  LevelDef def =
      parseLevel(R"({"name": "Drop Test", "mode": "stunt", "width": 10, "altitude": 100, "spawn": 5, "finish": 420,
    "pieces": [{"piece": "straight", "length": 200}, {"piece": "curve", "turn": 90, "radius": 60},
               {"piece": "straight", "length": 200}],
    "items": [{"type": "checkpoint", "at": 150}]})",
                 "drop.json");
  engine::Runtime rt;
  engine::GameObject* car = nullptr;
  bool pushed = false;
  CheckHooks hooks;
  hooks.ready = [&](engine::GameObject& c) { car = &c; };
  hooks.stop = [&] {
    glm::vec3 p = car->transform().position();
    // Past the checkpoint, before the bend: shove the car off the side of the road.
    if (!pushed && p.z > 180.0f) {
      pushed = true;
      car->getComponent<engine::Rigidbody>()->teleport(p + glm::vec3(-25.0f, 0.0f, 0.0f), car->transform().rotation());
    }
    return false;
  };
  CheckResult r = checkLevelIn(rt, def, firstRunCar(), 120.0, hooks);
  ASSERT_TRUE(pushed);
  EXPECT_TRUE(r.finished) << describe(r);
  EXPECT_EQ(r.falls, 1) << describe(r);
  EXPECT_NEAR(r.firstFall, 180.0f, 15.0f) << "the fall is placed where the car left the road";
  EXPECT_FALSE(withinBand(r, false)) << "a run with a fall is outside any band";

  engine::Runtime rt2;
  CheckResult straight = checkLevelIn(rt2, def, firstRunCar(), 120.0, {});
  EXPECT_TRUE(straight.finished && straight.falls == 0) << describe(straight);
  EXPECT_GT(r.time, straight.time + 2.0) << "the fall cost the wait and the stretch driven again";
}

}  // namespace
