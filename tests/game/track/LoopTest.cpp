// A loop piece: a car that drives into it square and fast comes round and out
// beside the entry; one that rolls in slowly is not carried over the top.
#include <gtest/gtest.h>

#include "app/LevelCheckCommand.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/CarFactory.h"
#include "engine/vehicle/CarSpec.h"
#include "game/race/GamePlayController.h"
#include "game/track/LevelCheck.h"
#include "game/track/LoopAssist.h"

namespace {
using namespace game::track;

// The first straight ends at 140 m and a circle of radius 8 is about 50 m round, so a finish at
// 260 m lies on the second straight and can't be reached without passing the loop.
LevelDef loopLevel() {
  return parseLevel(R"({"name": "Loop Bench", "mode": "gt", "width": 10, "spawn": 5, "finish": 260,
    "pieces": [{"piece": "straight", "length": 140}, {"piece": "loop", "radius": 8}, {"piece": "straight", "length": 120}]})",
                    "loop.json");
}

TEST(LoopPiece, CarriesAFastCarRoundAndOutBesideTheEntry) {
  LevelDef def = loopLevel();
  for (const CheckSetup& setup : {firstSetup(), bestSetup()}) {
    glm::vec3 last{0.0f};
    float top = -1e9f;
    app::SceneRunHooks hooks;
    // Used only to sample the car: returning false lets the run go on, so `last` ends as the final
    // position seen and `top` as the greatest height.
    hooks.stop = [&](engine::Runtime&) {
      if (auto* gp = game::GamePlayController::instance())
        if (auto* car = gp->car.get()) {
          last = car->transform().position();
          top = std::max(top, last.y);
        }
      return false;
    };
    CheckResult r = app::runLevelScene(def, setup, 60.0, hooks);
    EXPECT_TRUE(r.finished) << describe(r);
    // A loop of radius 8 peaks about 16 m above its entry, and the car hangs inside it, so its own
    // height stays somewhat lower.
    EXPECT_GT(top, 14.0f) << setup.label << " went over the top of the 8 m loop";
    // Out on the exit road, beside the way in.
    EXPECT_GT(last.x, 10.0f) << setup.label;
  }
}

TEST(LoopPiece, LetsASlowCarRollBack) {
  engine::Runtime rt;
  engine::PhysicsWorld::install(rt);
  engine::GameObject& parent = rt.createObject("Levels");
  BuiltLevel level = buildLevel(rt, loopLevel(), parent);
  auto* assist = rt.findObjectOfType<LoopAssist>();
  ASSERT_NE(assist, nullptr);
  static const auto specs = engine::loadCarSpecs(STUNTLINE_SOURCE_DIR "/assets/cars.json");
  engine::GameObject& car = engine::buildCar(rt, specs[0]);
  car.setTag("Player");
  // The identity rotation faces the car along +Z, the direction of the push below; the short run
  // lets it drop onto the road first.
  car.getComponent<engine::CarController>()->teleport(level.loops[0].entry + glm::vec3(0, 0.8f, -4.0f), {1, 0, 0, 0});
  rt.runSeconds(0.3);
  // Coasting at 8 m/s gives a climb of about v²/2g = 64/19.6 = 3.3 m, well below the loop's centre
  // at 8 m.
  car.getComponent<engine::Rigidbody>()->setVelocity({0, 0, 8.0f});  // under 30 km/h, engine idle
  bool held = false;
  float top = -1e9f, into = -1e9f;
  for (int i = 0; i < 60 * 6; ++i) {
    rt.tick();
    // Latched on every tick, since a brief hold would be over by the end.
    held = held || assist->holding();
    top = std::max(top, car.transform().position().y);
    // Distance past the entry along its forward direction: about -4 at the start, positive once
    // inside. Without it, a car that never arrived would pass the other checks.
    into = std::max(into, glm::dot(car.transform().position() - level.loops[0].entry, level.loops[0].forward));
  }
  EXPECT_FALSE(held);
  EXPECT_GT(into, 1.0f) << "it did roll into the loop";
  EXPECT_LT(top, 8.0f) << "a car at walking pace must not be carried up the loop";
}

}  // namespace
