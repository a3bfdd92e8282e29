// A car that leaves a sky track in the real level scene falls into the volume
// under it: the check reports the fall where the car left the road, the
// fail panel's revive brings it back at the last checkpoint facing the way
// on, and the autopilot drives on from there to the finish.
#include <gtest/gtest.h>

#include "app/LevelCheckCommand.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Rigidbody.h"
#include "game/race/GamePlayController.h"

namespace {
using namespace game::track;

TEST(LevelRevive, AFallComesBackAtTheLastCheckpointAndTheRunStillFinishes) {
  LevelDef def =
      parseLevel(R"({"name": "Drop Test", "mode": "stunt", "width": 10, "altitude": 100, "spawn": 5, "finish": 420,
    "pieces": [{"piece": "straight", "length": 200}, {"piece": "curve", "turn": 90, "radius": 60},
               {"piece": "straight", "length": 200}],
    "items": [{"type": "checkpoint", "at": 150}]})",
                 "drop.json");
  bool pushed = false;
  app::SceneRunHooks hooks;
  hooks.revive = true;
  hooks.stop = [&](engine::Runtime&) {
    auto* gp = game::GamePlayController::instance();
    engine::GameObject* car = gp ? gp->car.get() : nullptr;
    if (!car) return false;
    glm::vec3 p = car->transform().position();
    // Past the checkpoint, before the bend: shove the car off the side of the road.
    if (!pushed && p.z > 180.0f) {
      pushed = true;
      car->getComponent<engine::Rigidbody>()->teleport(p + glm::vec3(-25.0f, 0.0f, 0.0f), car->transform().rotation());
    }
    return false;
  };
  CheckResult r = app::runLevelScene(def, firstSetup(), 120.0, hooks);
  ASSERT_TRUE(pushed);
  EXPECT_TRUE(r.finished) << describe(r);
  EXPECT_EQ(r.falls, 1) << describe(r);
  EXPECT_NEAR(r.firstFall, 180.0f, 15.0f) << "the fall is placed where the car left the road";
  EXPECT_FALSE(withinBand(r, false)) << "a run with a fall is outside any band";

  // Without the revive the check ends at the fall, not finished.
  app::SceneRunHooks noRevive = hooks;
  noRevive.revive = false;
  pushed = false;
  CheckResult fell = app::runLevelScene(def, firstSetup(), 120.0, noRevive);
  EXPECT_FALSE(fell.finished) << describe(fell);
  EXPECT_EQ(fell.falls, 1);

  CheckResult straight = app::runLevelScene(def, firstSetup(), 120.0);
  EXPECT_TRUE(straight.finished && straight.falls == 0) << describe(straight);
  EXPECT_GT(r.time, straight.time + 2.0) << "the fall cost the wait and the stretch driven again";
}

}  // namespace
