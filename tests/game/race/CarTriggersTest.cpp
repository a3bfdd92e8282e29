// The player car's triggers, the nitro button and the level intro on a
// running "LevelsScene": volumes are small trigger objects of the test's own,
// handed to the car's handler as the physics world would.
#include <gtest/gtest.h>

#include "game/garage/CarModel.h"

#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/vehicle/CarController.h"
#include "game/dressing/SceneCameraRotator.h"
#include "game/race/Booster.h"
#include "game/race/GamePlayController.h"
#include "game/race/playercontroller.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"
#include "tests/support/LevelStart.h"

using namespace game;

namespace {
testkit::HarnessOptions level(int tutState = 16) {
  // 16 is the state in which the tutorial is over, so by default no hint slows time or gets in the
  // way; the hint tests pass 6 or 7 instead.
  return testkit::levelStart({.tunedCar = true, .tutorial = tutState});
}

// A trigger volume far from the track, so only the test's own call reaches the car.
engine::Collider& volume(testkit::Harness& t, const std::string& tag, const std::string& name = "Volume",
                         glm::vec3 at = {500, -200, 500}) {
  auto& o = t.rt().createObject(name);
  o.setTag(tag);
  o.transform().setPosition(at);
  auto& c = o.addComponent<engine::BoxCollider>();
  c.isTrigger = true;
  return c;
}

// Calls the handler directly, so its effects can be checked on the next line without waiting for a
// physics step.
void enter(engine::Collider& c) { playercontroller::instance()->onTriggerEnter(c); }
// Looks the car up through the controller on each call, so no reference is kept from one harness
// to the next.
engine::CarController& car() { return *GamePlayController::instance()->car->getComponent<engine::CarController>(); }
}  // namespace

TEST(CarTriggers, TwoCoinsWithinATenthOfASecondBothCountButOnlyTheSecondFlies) {
  testkit::Harness t(level());
  // The intro holds the controls back for about 3 s; 3.5 s gets past it, here and in the other
  // tests that start this way.
  t.seconds(3.5);
  auto& first = volume(t, "Coins", "CoinA");
  auto& second = volume(t, "Coins", "CoinB", {510, -200, 500});
  t.frames(1);
  enter(first);
  // A single frame between the two pickups keeps them well inside the tenth of a second.
  t.frames(1);
  enter(second);
  const glm::vec3 firstAt = first.gameObject().transform().position();
  EXPECT_EQ(GamePlayController::instance()->run.coinCollector, 2);
  EXPECT_EQ(t.text("levelCoins"), "2");
  t.frames(2);
  // The first coin must still exist here, or reading its position through the old reference below
  // would be invalid.
  ASSERT_NE(t.findAny("CoinA"), nullptr);
  EXPECT_EQ(first.gameObject().transform().position(), firstAt) << "the first coin stays where it was picked up";
  t.seconds(0.2);
  EXPECT_EQ(t.findAny("CoinB"), nullptr) << "the flying coin is removed";
}

TEST(CarTriggers, CrashZonesAfterTheFinishOrWithinOneAndAHalfSecondsAreIgnored) {
  {
    testkit::Harness t(level());
    t.seconds(3.5);
    enter(volume(t, "Finish"));
    enter(volume(t, "gameover"));
    // The flag reads the opposite way to its name: an accepted crash turns it false, and true
    // means that no crash is being handled. Staying true here shows that the crash zone was
    // ignored.
    EXPECT_TRUE(playercontroller::instance()->isgameover) << "a crash after the finish changes nothing";
    // Leaves time for a delayed fail panel to appear, so its absence means more than that it was
    // checked too early.
    t.seconds(3.2);
    EXPECT_FALSE(t.active("failPanel"));
  }
  // One wait on each side of the 1.5 s limit: after 1.0 s the flag is still false, after 2.0 s it
  // is true again.
  for (double second : {1.0, 2.0}) {
    testkit::Harness t(level());
    t.seconds(3.5);
    auto& zone = volume(t, "gameover");
    enter(zone);
    EXPECT_FALSE(playercontroller::instance()->isgameover);
    t.seconds(second);
    const bool acceptedAgain = playercontroller::instance()->isgameover;
    EXPECT_EQ(acceptedAgain, second > 1.5) << second;
    // After 1.0 s this entry finds the flag already false and leaves it so; after 2.0 s it is a
    // new crash that turns the flag from true to false.
    enter(zone);
    EXPECT_FALSE(playercontroller::instance()->isgameover);
  }
}

TEST(CarTriggers, ReviveReturnsToTheSpawnBeforeAnyCheckpointThenToTheLastOne) {
  testkit::Harness t(level());
  t.seconds(3.5);
  const glm::vec3 spawn = t.findAny("SpawnPoint")->transform().position();
  // Puts the car 40 units from the spawn, so that ending within 1 unit of it can only come from
  // the revive.
  car().teleport(spawn + glm::vec3(0, 0, 40), glm::quat(1, 0, 0, 0));
  GamePlayController::instance()->ReviveReward();
  t.frames(1);
  EXPECT_LT(glm::distance(car().gameObject().transform().position(), spawn), 1.0f);

  // The checkpoint lies 60 units past the spawn while the car is still back at the spawn, so the
  // second revive has to use the checkpoint's own position and not the place where the car was
  // when it entered.
  auto& cp = volume(t, "checkpoint", "TestCheckpoint", spawn + glm::vec3(0, 0, 60));
  t.frames(1);
  enter(cp);
  EXPECT_FALSE(cp.gameObject().activeSelf()) << "a checkpoint counts once";
  GamePlayController::instance()->ReviveReward();
  t.frames(1);
  EXPECT_LT(glm::distance(car().gameObject().transform().position(), spawn + glm::vec3(0, 0, 60)), 1.0f);
}

TEST(CarTriggers, SpeedZoneLimitHoldsUntilANitroReleaseRestoresTheStoredValues) {
  testkit::Harness t(level());
  t.seconds(3.5);
  // Both speed zones are untagged, so the handler has to tell them apart by object name; renaming
  // these volumes would break the test.
  enter(volume(t, "Untagged", "TriggerEnter"));
  EXPECT_EQ(car().maxSpeedKmh, 600.0f);
  EXPECT_EQ(car().engineTorque, 2500.0f);
  auto& exitZone = volume(t, "Untagged", "TriggerExit");
  enter(exitZone);
  EXPECT_EQ(car().maxSpeedKmh, 40.0f);
  EXPECT_EQ(car().engineTorque, 3000.0f);
  EXPECT_FALSE(exitZone.gameObject().activeSelf());
  enter(volume(t, "NOS", "NosPickup"));
  ASSERT_TRUE(t.active("NOS"));
  auto* nos = t.find("NOS")->getComponent<engine::Button>();
  nos->press();
  // Pressing overrides the zone's 40 km/h and 3000 torque with the boost values of the driven
  // car's model.
  EXPECT_EQ(car().maxSpeedKmh, game::drivenCarModel(t.rt()).boostMaxSpeedKmh);
  EXPECT_EQ(car().engineTorque, game::drivenCarModel(t.rt()).boostTorque);
  nos->release(true);
  // Release does not go back to the zone's limit: the top speed becomes 130 and the torque the
  // model's own, so a nitro press and release lifts the zone.
  EXPECT_EQ(car().maxSpeedKmh, 130.0f);
  EXPECT_EQ(car().engineTorque, game::drivenCarModel(t.rt()).engineTorque);
}

TEST(Nitro, GaugeHeldThreeSecondsThenAgainEmptiesAfterAboutTwoPointNineMore) {
  testkit::Harness t(level());
  t.seconds(3.5);
  EXPECT_FALSE(t.active("NOS")) << "hidden until the first pickup";
  enter(volume(t, "NOS", "NosPickup"));
  auto* nos = t.find("NOS")->getComponent<engine::Button>();
  nos->press();
  t.seconds(3.0);
  nos->release(true);
  t.seconds(1.0);
  const float kept = Booster::instance()->fillNos->fillAmount;
  // The gauge drains 0.17 a second, so 3 s use 0.51 and leave about 0.49. The idle second before
  // the reading would show up a drain that went on or a refill.
  EXPECT_NEAR(kept, 1.0f - 3.0f * 0.17f, 0.02f) << "releasing stops the drain and refills nothing";
  nos->press();
  // 0.49 left at 0.17 a second lasts about 2.88 s: the boost still holds after 2.8 s and has ended
  // by 2.95 s.
  t.seconds(2.8);
  EXPECT_TRUE(t.active("NOS"));
  EXPECT_EQ(car().maxSpeedKmh, game::drivenCarModel(t.rt()).boostMaxSpeedKmh);
  t.seconds(0.15);
  EXPECT_FALSE(t.active("NOS")) << "an empty gauge ends the boost and hides the button";
  EXPECT_EQ(car().maxSpeedKmh, 130.0f);
  // A new pickup after the gauge has run dry brings the button back and fills the gauge to the
  // top.
  enter(volume(t, "NOS", "NosPickup2"));
  EXPECT_TRUE(t.active("NOS"));
  EXPECT_EQ(Booster::instance()->fillNos->fillAmount, 1.0f);
}

TEST(Nitro, TutorialNitroHintSlowsTimeUntilTheButtonIsPressed) {
  // In state 7 the first nitro pickup brings up the hint and slows time to 0.3; pressing the
  // button clears both and stores state 8.
  testkit::Harness t(level(7));
  t.seconds(3.5);
  enter(volume(t, "NOS", "NosPickup"));
  EXPECT_TRUE(t.active("LevelTut1"));
  EXPECT_FLOAT_EQ(t.rt().time().timeScale, 0.3f);
  t.press("NOS");
  EXPECT_FALSE(t.active("LevelTut1"));
  EXPECT_FLOAT_EQ(t.rt().time().timeScale, 1.0f);
  EXPECT_EQ(t.prefs().get(keys::TutStates), 8);
}

TEST(Intro, ReleasesTheDrivingCameraAndControlsAfterItsWholeSeconds) {
  {
    testkit::Harness t(level(6));
    // 2.9 s and 3.05 s lie on either side of the release, when controls and camera come on
    // together.
    t.seconds(2.9);
    EXPECT_FALSE(t.active("VrocCanvas"));
    EXPECT_FALSE(t.findAny("vrocCamera")->getComponent<engine::Camera>()->enabled);
    t.seconds(0.15);
    EXPECT_TRUE(t.active("VrocCanvas"));
    EXPECT_TRUE(t.findAny("vrocCamera")->getComponent<engine::Camera>()->enabled);
    EXPECT_EQ(t.findAny("SceneCameraRotator"), nullptr) << "the intro removes itself";
    EXPECT_TRUE(t.active("LevelTut0")) << "state 6 shows the first driving hint";
    EXPECT_FLOAT_EQ(t.rt().time().timeScale, 0.3f);
    // The first press of the pedal moves the tutorial on.
    t.find("accelarator")->getComponent<engine::Button>()->press();
    t.frames(2);
    EXPECT_FALSE(t.active("LevelTut0"));
    EXPECT_EQ(t.prefs().get(keys::TutStates), 7);
    EXPECT_FLOAT_EQ(t.rt().time().timeScale, 1.0f);
  }
  {
    // This scene serves as a plain stage, where the test builds the controls, the camera and the
    // intro by hand to choose the timer itself.
    testkit::Harness t("ModeSelection");
    auto& controls = t.rt().createObject("Controls");
    // The object is named "Controls", so only this tag ties it to the intro; the camera is handed
    // over by handle instead.
    controls.setTag("VrocCanvas");
    auto& cam = t.rt().createObject("DrivingCamera");
    cam.addComponent<engine::Camera>();
    auto& intro = t.rt().createObject("Intro");
    auto& rot = intro.addComponent<SceneCameraRotator>();
    // Set before the first frame runs, so the intro's first update already sees a timer that has
    // run out.
    rot.timer = 0.0f;
    rot.vroc_camera = cam.handle();
    t.frames(1);
    EXPECT_TRUE(controls.activeSelf()) << "a timer of 0 releases at once";
    EXPECT_TRUE(cam.getComponent<engine::Camera>()->enabled);
    // The release shows after the first frame; the intro object is checked to be gone only after a
    // second one.
    t.frames(1);
    EXPECT_EQ(t.findAny("Intro"), nullptr);
  }
}
