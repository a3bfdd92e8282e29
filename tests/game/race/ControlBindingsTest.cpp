// The player's bindings on a running level: a key drives by its place on the
// board (so WASD works on any layout), a rebound action answers its new key and
// no longer its old one, on the keyboard and the gamepad, through the on-screen
// controls as every key does; pause and reset keys follow their bindings too; a
// tilt leans only with the fingers the steering keys hold.
#include <gtest/gtest.h>

#include <functional>

#include "engine/input/Input.h"
#include "engine/platform/MachineSettings.h"
#include "game/race/GamePlayController.h"
#include "game/race/LevelPlayerDriver.h"
#include "game/race/RoadRecovery.h"
#include "game/state/ControlBindings.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"
#include "tests/support/LevelStart.h"

using namespace game;

namespace {
testkit::HarnessOptions level() { return testkit::levelStart(); }
// The change is made after beginFrame and before the single frame that runs, so that frame is the
// first to see it. A tap therefore takes two calls, one to press and one to let go.
void frame(testkit::Harness& t, const std::function<void(engine::Input&)>& set) {
  auto* in = t.rt().service<engine::Input>();
  in->beginFrame();
  set(*in);
  t.frames(1);
}
}  // namespace

// Each row gets its own level, holds one input for a frame once the controls show, and expects
// exactly one of the driver's four flags to be up, or none. Letting go must then clear that flag a
// frame later.
TEST(ControlBindings, KeysDriveByTheirPlaceAndByTheBindingsOfTheDay) {
  using Set = std::function<void(engine::Input&, bool)>;
  struct Case {
    const char* what;
    std::function<void(engine::MachineSettings&)> rebind;  // none: the defaults
    Set set;
    bool LevelPlayerDriver::*flag;  // null: nothing may be held
  };
  // The first name is what the key prints and the second is where it sits, named by the key found
  // there on a US board. A French board's Z is therefore place("Z", "W").
  auto place = [](const char* name, const char* at) {
    return Set([=](engine::Input& i, bool on) { i.setKey(name, on, at); });
  };
  auto pad = [](const char* b) { return Set([=](engine::Input& i, bool on) { i.setPadButton(b, on); }); };
  // ASSERT_EQ returns only from the lambda it stands in, so a refused binding marks the test as
  // failed but the row still runs on. An empty string is the answer expected for an accepted
  // binding.
  auto rebind = [](const char* action, engine::KeyBinding b) {
    return [=](engine::MachineSettings& s) { ASSERT_EQ(s.setBinding(action, b), ""); };
  };
  // The rows with nullptr guard the other half of each rule. A key that prints W but sits at Z
  // must not drive, and once accelerate is on I, the W key must hold nothing at all.
  const Case cases[] = {
      {"Z printed where W sits (a French board)", {}, place("Z", "W"), &LevelPlayerDriver::pedalPressed},
      {"W printed where Z sits", {}, place("W", "Z"), nullptr},
      {"Q printed where A sits", {}, place("Q", "A"), &LevelPlayerDriver::leftPressed},
      {"the gamepad's A", {}, pad("a"), &LevelPlayerDriver::pedalPressed},
      {"the d-pad's right", {}, pad("dpright"), &LevelPlayerDriver::rightPressed},
      {"accelerate on I", rebind(controls::kAccelerate, {{"I"}, {"a"}}), place("I", "I"),
       &LevelPlayerDriver::pedalPressed},
      {"W once accelerate is on I", rebind(controls::kAccelerate, {{"I"}, {"a"}}), place("W", "W"), nullptr},
      {"brake on the left shoulder", rebind(controls::kBrake, {{"S"}, {"leftshoulder"}}), pad("leftshoulder"),
       &LevelPlayerDriver::brakePressed},
      {"B once brake is on the shoulder", rebind(controls::kBrake, {{"S"}, {"leftshoulder"}}), pad("b"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::Harness t(level());
    if (c.rebind) c.rebind(controls::settings(t.rt()));
    // The driving buttons stay hidden during the intro, and keys act through them, so a key held
    // sooner would raise no flag. The assertion below checks that the wait was long enough.
    t.seconds(3.6);
    ASSERT_TRUE(t.active("accelarator"));
    auto* driver = GamePlayController::instance()->car->getComponent<LevelPlayerDriver>();
    frame(t, [&](engine::Input& i) { c.set(i, true); });
    // Comparing each flag with the row's own checks all four at once. In the row for I,
    // pedalPressed must be true and the other three false; a null flag equals none of them, so all
    // four must be false.
    for (auto flag : {&LevelPlayerDriver::pedalPressed, &LevelPlayerDriver::brakePressed,
                      &LevelPlayerDriver::leftPressed, &LevelPlayerDriver::rightPressed})
      EXPECT_EQ(driver->*flag, flag == c.flag);
    frame(t, [&](engine::Input& i) { c.set(i, false); });
    if (c.flag) {
      EXPECT_FALSE(driver->*c.flag) << "let go with the key";
    }
  }
}

// Old keys are tried as well as new ones, because a rebinding has to take the action away from its
// former key and not just add another.
TEST(ControlBindings, PauseAndResetFollowTheirBindings) {
  testkit::Harness t(level());
  ASSERT_EQ(controls::settings(t.rt()).setBinding(controls::kPause, {{"F"}, {"start"}}), "");
  // The second list holds the gamepad buttons. Left empty, it gives reset no button at all, which
  // is why the pad's "back" below must do nothing either.
  ASSERT_EQ(controls::settings(t.rt()).setBinding(controls::kReset, {{"K"}, {}}), "");
  t.seconds(3.6);
  auto& recovery = *t.rt().findObjectOfType<RoadRecovery>();
  frame(t, [](engine::Input& i) { i.setKey("Backspace", true); });
  frame(t, [](engine::Input& i) { i.setPadButton("back", true); });
  // The second of waiting gives a recovery time to happen, so that a count of 0 means the press
  // was ignored and not merely still under way. The press of K gets the same wait.
  t.seconds(1.0);
  EXPECT_EQ(recovery.recoveries(), 0) << "Backspace and Back are no longer reset";
  frame(t, [](engine::Input& i) { i.setKey("K", true); });
  frame(t, [](engine::Input& i) { i.setKey("K", false); });
  t.seconds(1.0);
  EXPECT_EQ(recovery.recoveries(), 1);
  frame(t, [](engine::Input& i) { i.setKey("P", true); });
  frame(t, [](engine::Input& i) { i.setKey("P", false); });
  EXPECT_EQ(GamePlayController::instance()->isLevelPaused, 0) << "P is no longer pause";
  frame(t, [](engine::Input& i) { i.setKey("F", true); });
  frame(t, [](engine::Input& i) { i.setKey("F", false); });
  // The flag is read straight after the tap, without waiting for the pause panel, which comes up
  // only about three seconds later.
  EXPECT_EQ(GamePlayController::instance()->isLevelPaused, 1);
}

// Left goes down during the intro and is never pressed again. The lean has to stay at 0 while the
// steering buttons are hidden, reach -1 once "left" shows with the key still held, and return to 0
// on release.
TEST(ControlBindings, AnEmulatedTiltLeansOnlyWithTheSteeringFingers) {
  testkit::Harness t(level());
  t.frames(2);
  auto* in = t.rt().service<engine::Input>();
  frame(t, [](engine::Input& i) { i.setKey("Left", true); });
  t.seconds(1.0);
  ASSERT_FALSE(t.active("left")) << "the intro is on";
  EXPECT_EQ(in->tiltKeys, 0.0f) << "no lean behind the controls' back";
  t.seconds(2.6);
  ASSERT_TRUE(t.active("left"));
  EXPECT_EQ(in->tiltKeys, -1.0f);
  frame(t, [](engine::Input& i) { i.setKey("Left", false); });
  EXPECT_EQ(in->tiltKeys, 0.0f);
}
