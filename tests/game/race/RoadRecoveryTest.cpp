// The way back to the road on a small straight level: on its roof, under the
// level's floor, stuck with the throttle held, or by the reset key, the car
// comes back at the last checkpoint (or the spawn) upright and facing the
// route; past the world's floor the run ends with the fail panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <glm/gtc/quaternion.hpp>

#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/CarController.h"
#include "game/race/GamePlayController.h"
#include "game/race/LevelTrack.h"
#include "game/race/RoadRecovery.h"
#include "game/state/Keys.h"
#include "game/track/LevelCheck.h"
#include "tests/support/Harness.h"

namespace fs = std::filesystem;
using namespace game;

namespace {

// Builds a one-level asset folder, loads it in the real level scene, puts the car in trouble and
// reads how RoadRecovery answers. Straight holds the folder and the harness. The tests let the
// intro pass, then use place(), key() or the pedal and step frames until a recovery is counted or
// the fail panel shows. The folder is declared before the harness, so the harness is destroyed
// first.
struct Straight {
  testkit::TempDir assets;
  std::unique_ptr<testkit::Harness> t;
  Straight() {
    fs::create_directories(assets.path() / "levels/gt");
    std::ofstream(assets.path() / "levels/gt/level01.json")
        << R"({"name": "Straight", "mode": "gt", "width": 12, "spawn": 5, "finish": 380,
               "pieces": [{"piece": "straight", "length": 400}],
               "items": [{"type": "checkpoint", "at": 60}]})";
    t = std::make_unique<testkit::Harness>(testkit::HarnessOptions{"ModeSelection", {}, {}, {}, "off"});
    const track::CheckSetup car = track::firstSetup();
    t->prefs().set(keys::vehical, car.car);
    t->prefs().set(keys::TutStates, 16);
    // Set before LevelsScene is loaded, so that the scene finds the level written above. This is
    // why the harness starts in another scene.
    t->rt().setService(std::make_shared<LevelFiles>(LevelFiles{assets.path(), nullptr}));
    t->rt().loadScene("LevelsScene");
    t->frames(2);
  }
  // Dereferences the running controller unchecked, so it is valid just while the level scene is
  // loaded.
  engine::GameObject& car() { return *GamePlayController::instance()->car.get(); }
  RoadRecovery& recovery() { return *t->rt().findObjectOfType<RoadRecovery>(); }
  // glm::quat takes w first, so the default is the identity: upright and facing +z, the way the
  // road runs.
  void place(glm::vec3 at, glm::quat rot = glm::quat(1, 0, 0, 0)) {
    car().getComponent<engine::CarController>()->teleport(at, rot);
  }
  // The press lasts one frame. The release is set without running a frame, so it takes effect in
  // the frames the caller runs next.
  void key(const char* name) {
    auto* in = t->rt().service<engine::Input>();
    in->beginFrame();
    in->setKey(name, true);
    t->frames(1);
    in->beginFrame();
    in->setKey(name, false);
  }
  // Drives past the checkpoint at 60 m and lets go.
  void passCheckpoint() {
    t->hold("accelarator");
    // At most 600 frames, so a car that can't move ends in the assertion below and not in an
    // endless loop. That assertion leaves this helper alone, not the calling test.
    for (int i = 0; i < 600 && car().transform().position().z < 90.0f; ++i) t->frames(1);
    t->release("accelarator");
    ASSERT_GT(car().transform().position().z, 90.0f);
  }
};

TEST(RoadRecovery, EachTroubleBringsTheCarBackToTheLastCheckpointFacingTheRoute) {
  struct Case {
    const char* what;
    bool checkpoint;  // passed one first
    std::function<void(Straight&)> trouble;
    RoadRecovery::Reason reason;
  };
  // Half a turn about z points the car's up at the ground but leaves its forward along the route.
  const glm::quat roof = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 0, 1));
  const Case cases[] = {
      {"on its roof", false,
       [&](Straight& s) {
         // At 150 m the car is beyond the checkpoint at 60 m but was not driven through it, so the
         // spawn is still expected.
         s.place({0, 1.5f, 150}, roof);
       },
       RoadRecovery::Reason::Roof},
      {"on its roof after a checkpoint", true,
       [&](Straight& s) {
         s.place({0, 1.5f, 150}, roof);
       },
       RoadRecovery::Reason::Roof},
      {"below the level's floor", true,
       [](Straight& s) {
         s.place({40, -20, 150});
       },
       RoadRecovery::Reason::Floor},
      {"stuck with the throttle held", false,
       [](Straight& s) {
         // A kinematic body ignores the wheels' forces. Nothing here sets it back, though the last
         // check wants the car driving again.
         s.car().getComponent<engine::Rigidbody>()->setKinematic(true);  // caught on a post
         s.t->hold("accelarator");
       },
       RoadRecovery::Reason::Stuck},
      {"the reset key", true, [](Straight& s) { s.key("Backspace"); }, RoadRecovery::Reason::Key},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Straight s;
    s.t->seconds(3.6);  // the intro is over
    ASSERT_TRUE(s.t->active("accelarator"));
    const glm::vec3 spawn = s.car().transform().position();
    if (c.checkpoint) s.passCheckpoint();
    c.trouble(s);
    // Waits up to 360 frames and stops at the first recovery; a count still at 0 fails the next
    // line.
    for (int i = 0; i < 6 * 60 && s.recovery().recoveries() == 0; ++i) s.t->frames(1);
    ASSERT_EQ(s.recovery().recoveries(), 1);
    EXPECT_EQ(s.recovery().lastReason(), c.reason);
    s.t->seconds(0.5);
    // The pedal was left down by the trouble itself, so it is let go before the drive-on check
    // presses it afresh.
    if (c.reason == RoadRecovery::Reason::Stuck) s.t->release("accelarator");
    EXPECT_FALSE(s.recovery().fading()) << "the fade is short";
    const glm::vec3 p = s.car().transform().position();
    if (c.checkpoint)
      EXPECT_NEAR(p.z, 60.0f, 4.0f) << "at the checkpoint";
    else
      EXPECT_NEAR(glm::distance(p, spawn), 0.0f, 1.5f) << "at the spawn";
    EXPECT_NEAR(p.x, 0.0f, 1.0f) << "on the road";
    // 0.95 is the cosine of about 18 degrees, the largest lean allowed here; the heading below has
    // the same margin.
    EXPECT_GT(s.car().transform().up().y, 0.95f) << "on its wheels";
    EXPECT_GT(s.car().transform().forward().z, 0.95f) << "facing the route";
    EXPECT_FALSE(s.t->active("failPanel"));
    EXPECT_EQ(s.t->rt().time().timeScale, 1.0f);
    EXPECT_FALSE(GamePlayController::instance()->crashed()) << "no fail, no ad";
    s.t->hold("accelarator");
    s.t->seconds(2.0);
    EXPECT_GT(s.car().transform().position().z, p.z + 5.0f) << "and it drives on";
  }
}

TEST(RoadRecovery, TheResetKeyWaitsForTheControlsAndAFallPastTheWorldsFloorFails) {
  Straight s;
  s.t->seconds(1.0);
  s.key("Backspace");
  s.t->seconds(0.5);
  EXPECT_EQ(s.recovery().recoveries(), 0) << "refused during the intro, as the pedal is";
  s.t->seconds(2.5);
  ASSERT_TRUE(s.t->active("accelarator"));
  // Ten metres below worldFloor(), where a fall is no longer brought back, unlike the fall to y =
  // -20 in the table above.
  s.place({0, s.recovery().worldFloor() - 10.0f, 150});
  s.t->seconds(3.5);
  EXPECT_TRUE(s.t->active("failPanel")) << "past the world's floor the run ends as in a crash zone";
  EXPECT_TRUE(GamePlayController::instance()->crashed());
  // Counts over the whole test, so the key pressed during the intro was not kept for later either.
  EXPECT_EQ(s.recovery().recoveries(), 0);
}

}  // namespace
