// Keyboard on a level, the fail panel's revive and the driving HUD, on a
// running "LevelsScene".
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/vehicle/CarController.h"
#include "game/ads/AdManager.h"
#include "game/race/Booster.h"
#include "game/race/DrivingHud.h"
#include "game/race/GamePlayController.h"
#include "game/race/LevelPlayerDriver.h"
#include "game/rewards/RewardManager.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"
#include "tests/support/LevelStart.h"

using namespace game;

namespace {
testkit::HarnessOptions level() { return testkit::levelStart({.tunedCar = true}); }
// Sets one key and runs the single frame that first sees it. The key stays down over later frames
// until a second call lets it go.
void key(testkit::Harness& t, const char* name, bool down) {
  auto* in = t.rt().service<engine::Input>();
  in->beginFrame();
  in->setKey(name, down);
  t.frames(1);
}
}  // namespace

// Keys work through the on-screen buttons, so what a key does depends on what is showing: Space
// needs the nitro button, and Escape pauses a run but resumes from the pause panel.
TEST(LevelInput, SpaceHoldsNitroLikeATouchAndEscapeAndRDriveThePausePanel) {
  testkit::Harness t(level());
  t.seconds(3.5);
  key(t, "Space", true);
  EXPECT_FALSE(Booster::instance()->held()) << "no nitro before the first pickup: the button is hidden";
  key(t, "Space", false);
  // The button is switched on by hand, which saves driving to a nitro pickup.
  t.findAny("NOS")->setActive(true);
  key(t, "Space", true);
  EXPECT_TRUE(Booster::instance()->held());
  key(t, "Space", false);
  EXPECT_FALSE(Booster::instance()->held());

  key(t, "Escape", true);
  key(t, "Escape", false);
  // The pause panel comes three seconds after the key, and the second Escape has to wait for it to
  // mean resume.
  t.seconds(3.1);
  ASSERT_TRUE(t.active("pausPanel"));
  key(t, "Escape", true);
  key(t, "Escape", false);
  EXPECT_FALSE(t.active("pausPanel")) << "Esc on the pause panel resumes";
  EXPECT_EQ(t.rt().time().timeScale, 1.0f);

  key(t, "Escape", true);
  key(t, "Escape", false);
  t.seconds(3.1);
  key(t, "R", true);
  EXPECT_TRUE(t.rt().sceneLoadPending() || t.scene() == "LevelsScene");
  // Time was stopped by the pause, so the restart has to set the scale back to 1 as well as drop
  // the panel, or the new run would stand still.
  t.frames(2);
  EXPECT_FALSE(t.active("pausPanel")) << "R restarts the level";
  EXPECT_EQ(t.rt().time().timeScale, 1.0f);
}

// The fail panel and the double claim share one reward manager, and its RewardType tells them
// apart. Revive must set its own type before the reward arrives.
TEST(LevelInput, ReviveArmsItsOwnRewardAndTheRewardPutsTheCarBackDriving) {
  testkit::Harness t(level());
  t.seconds(3.5);
  GamePlayController& gp = *GamePlayController::instance();
  gp.Fail();
  t.seconds(3.1);
  ASSERT_TRUE(t.active("failPanel"));
  t.press("Revive");
  EXPECT_EQ(RewardManager::Instance()->RewardType, GamePlayController::kReviveRewardType);
  EXPECT_NE(RewardManager::Instance()->RewardType, 5) << "the double claim must not pay an unfinished level";
  // The reward is delivered by calling the method directly, so the test needs no ad to be played.
  // It has to close the fail panel and restart time, which the failure had stopped, without
  // opening a claim.
  gp.ReviveReward();
  EXPECT_FALSE(t.active("failPanel"));
  EXPECT_TRUE(t.active("VrocCanvas"));
  EXPECT_EQ(t.rt().time().timeScale, 1.0f);
  EXPECT_FALSE(gp.claimPanelOpen());
  gp.Claim2();  // a stray double-claim reward with no claim panel pays nothing
  EXPECT_EQ(t.prefs().get(keys::earn), 0);
}

TEST(LevelInput, HudShowsRunTimeAndSpeed) {
  testkit::Harness t(level());
  t.seconds(3.5);
  // The button is pressed and not let go, so the pedal stays down and the car gathers speed for
  // the two seconds.
  t.find("accelarator")->getComponent<engine::Button>()->press();
  t.seconds(2.0);
  GamePlayController& gp = *GamePlayController::instance();
  // Four characters cover minutes and seconds, as in "0:05". The hundredths are left out because
  // the text and the timer need not come from the same instant.
  EXPECT_EQ(t.text("HudTimer").substr(0, 4), formatHudTime(gp.timer).substr(0, 4));
  EXPECT_EQ(formatHudTime(65.25f), "1:05.25");
  const int shown = std::stoi(t.text("HudSpeedValue"));
  EXPECT_GT(shown, 20);
  // The display holds whole km/h, so it is compared with some room and not for equality.
  EXPECT_NEAR(shown, gp.car->getComponent<engine::CarController>()->speedKmh(), 3.0);
  EXPECT_NE(t.findAny("MapDot0"), nullptr);
}

// The wheel takes the place of the left and right buttons, and choosing another scheme brings them
// back.
TEST(LevelInput, SteeringSchemeShowsTheWheelWhichSteersAndSpringsBack) {
  testkit::Harness t(level());
  t.seconds(3.5);
  EXPECT_FALSE(t.active("SteeringWheel"));
  t.press("Steering");
  t.frames(1);
  EXPECT_EQ(t.prefs().get(keys::CarControl), 3);
  ASSERT_TRUE(t.active("SteeringWheel"));
  EXPECT_FALSE(t.active("left"));
  EXPECT_FALSE(t.active("right"));
  auto* wheel = t.find("SteeringWheel")->getComponent<engine::Slider>();
  auto* driver = GamePlayController::instance()->car->getComponent<LevelPlayerDriver>();
  // The value is set with no finger down, so the wheel is already on its way back when the frame
  // ends. That is why the first check asks for just over 0.8 and not for a full 1, while half a
  // second later it must be exactly 0.
  wheel->setValue(1.0f);
  t.frames(1);
  EXPECT_GT(driver->wheelValue, 0.8f);
  t.seconds(0.5);
  EXPECT_EQ(driver->wheelValue, 0.0f) << "with no finger on the screen the wheel comes back to the middle";
  t.press("Tilday");
  t.frames(1);
  EXPECT_FALSE(t.active("SteeringWheel"));
  EXPECT_TRUE(t.active("left"));
}

TEST(LevelInput, DriveKeysAreRefusedDuringTheIntroAndDriveOnceTheControlsShow) {
  testkit::Harness t(level());
  t.frames(2);
  GamePlayController& gp = *GamePlayController::instance();
  const glm::vec3 start = gp.car->transform().position();
  // The key goes down once, during the intro, and is held throughout. At about 2 s the car must
  // not have driven off; by about 4 s the controls show, and the same held key must drive it
  // without being pressed again.
  key(t, "Up", true);
  t.seconds(2.0);
  ASSERT_FALSE(t.active("accelarator")) << "the intro is still on";
  EXPECT_LT(glm::distance(gp.car->transform().position(), start), 0.5f) << "no head start for the keyboard";
  EXPECT_EQ(gp.car->getComponent<engine::CarController>()->accelInput(), 0.0f);
  t.seconds(2.0);
  ASSERT_TRUE(t.active("accelarator"));
  t.seconds(1.0);
  EXPECT_GT(glm::distance(gp.car->transform().position(), start), 2.0f) << "the held key presses the pedal once shown";
  key(t, "Up", false);
  EXPECT_FALSE(gp.car->getComponent<LevelPlayerDriver>()->pedalPressed);
}

TEST(LevelInput, EachDriveKeyHoldsItsOnScreenControlAndLetsGo) {
  struct Case {
    const char* what;
    std::function<void(engine::Input&, bool)> set;
    bool LevelPlayerDriver::*flag;
  };
  // The analogue rows use part of the range, 0.8 on the trigger and -0.9 on the stick, and must
  // still hold the pedal or button down fully.
  const Case cases[] = {
      {"Up", [](engine::Input& i, bool on) { i.setKey("Up", on); }, &LevelPlayerDriver::pedalPressed},
      {"W", [](engine::Input& i, bool on) { i.setKey("W", on); }, &LevelPlayerDriver::pedalPressed},
      {"S", [](engine::Input& i, bool on) { i.setKey("S", on); }, &LevelPlayerDriver::brakePressed},
      {"Left", [](engine::Input& i, bool on) { i.setKey("Left", on); }, &LevelPlayerDriver::leftPressed},
      {"D", [](engine::Input& i, bool on) { i.setKey("D", on); }, &LevelPlayerDriver::rightPressed},
      {"right trigger", [](engine::Input& i, bool on) { i.gamepadThrottle = on ? 0.8f : 0; },
       &LevelPlayerDriver::pedalPressed},
      {"stick left", [](engine::Input& i, bool on) { i.gamepadSteer = on ? -0.9f : 0; },
       &LevelPlayerDriver::leftPressed},
  };
  // All rows share one level, so each has to let go of its control before the next begins; a flag
  // left up would spoil the later rows.
  testkit::Harness t(level());
  t.seconds(3.5);
  auto* in = t.rt().service<engine::Input>();
  auto* driver = GamePlayController::instance()->car->getComponent<LevelPlayerDriver>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set(*in, true);
    t.frames(1);
    EXPECT_TRUE(driver->*c.flag);
    c.set(*in, false);
    t.frames(1);
    EXPECT_FALSE(driver->*c.flag);
  }
  // The pause panel covers the controls: a held key lets go with its finger.
  in->setKey("Up", true);
  t.frames(1);
  ASSERT_TRUE(driver->pedalPressed);
  key(t, "Escape", true);
  key(t, "Escape", false);
  t.seconds(3.1);
  ASSERT_TRUE(t.active("pausPanel"));
  // Up is still down in the input at this point, so the pedal was let go because the panel covers
  // it and not because the key was released.
  EXPECT_FALSE(driver->pedalPressed);
  in->setKey("Up", false);
}

// A free wheel is back at 0 within half a second, so holding Left for that long and still reading
// nearly -1 shows that the key keeps hold of it. Letting go then starts the return.
TEST(LevelInput, SteeringKeysHoldTheWheelsEndAndItSpringsBackAfter) {
  testkit::Harness t(level());
  t.seconds(3.5);
  t.press("Steering");
  t.frames(1);
  ASSERT_TRUE(t.active("SteeringWheel"));
  auto* driver = GamePlayController::instance()->car->getComponent<LevelPlayerDriver>();
  key(t, "Left", true);
  t.seconds(0.5);
  EXPECT_LT(driver->wheelValue, -0.95f) << "held, it stays at full left";
  key(t, "Left", false);
  t.seconds(0.5);
  EXPECT_EQ(driver->wheelValue, 0.0f);
  key(t, "D", true);
  // Steering right begins from the middle and must be almost at its end after two frames, so a key
  // turns the wheel practically at once.
  t.frames(2);
  EXPECT_GT(driver->wheelValue, 0.95f);
  key(t, "D", false);
}
