// The keys' names beside the phone's controls on a running level: each driving
// button carries the cap of its action's first key, the hints that name a
// control carry a line with its keys under their own unchanged text, both
// follow a rebinding, and a machine with no keyboard shows none.
#include <gtest/gtest.h>

#include <functional>

#include "engine/input/Input.h"
#include "game/state/ControlBindings.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"

using namespace game;

namespace {
testkit::HarnessOptions level() {
  testkit::HarnessOptions o;
  o.ads = "off";
  o.startScene = "LevelsScene";
  o.seed = [](Prefs p) { p.set(keys::TutStates, 16); };
  return o;
}
}  // namespace

TEST(Keycaps, DrivingButtonsAndHintsNameTheirKeys) {
  struct Case {
    const char* what;
    std::function<void(engine::Runtime&)> before;
    bool shown;
    const char* pedal;
    const char* pedalHint;
  };
  const Case cases[] = {
      {"the defaults", {}, true, "W", "KEY  W / Up"},
      {"accelerate rebound",
       [](engine::Runtime& rt) {
         ASSERT_EQ(controls::settings(rt).setBinding(controls::kAccelerate, {{"I", "Up"}, {"a"}}), "");
       },
       true, "I", "KEY  I / Up"},
      {"no keyboard", [](engine::Runtime& rt) { rt.service<engine::Input>()->hasKeyboard = false; }, false, "W",
       "KEY  W / Up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::Harness t(level(), [&](app::GameApp& a) {
      if (c.before) c.before(a.runtime());
    });
    t.seconds(3.6);
    ASSERT_TRUE(t.active("accelarator"));
    EXPECT_EQ(t.active("accelaratorKey"), c.shown);
    EXPECT_EQ(t.text("accelaratorKeyText"), c.pedal);
    const std::pair<const char*, const char*> others[] = {{"brakeKeyText", "S"},
                                                          {"leftKeyText", "A"},
                                                          {"rightKeyText", "D"},
                                                          {"NOSKeyText", "Space"},
                                                          {"PausKeyText", "P"}};
    for (auto& [cap, key] : others) EXPECT_EQ(t.text(cap), key) << cap;
    EXPECT_EQ(t.text("LevelTut0KeyText"), c.pedalHint);
    EXPECT_EQ(t.text("LevelTut1KeyText"), "KEY  Space");
    EXPECT_EQ(t.text("LevelTut0Text"), "Hold the green pedal to drive!") << "the game's own text stays";
    EXPECT_TRUE(t.unreachable("accelarator").empty()) << "a cap takes no touch from its button";
  }
}
