// Another window takes the focus mid-run: the level and free drive pause at
// once (no 3 s overlay with the clock running), and only mid-run.
#include <gtest/gtest.h>

#include "engine/platform/AppEvents.h"
#include "game/race/GamePlayController.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"

namespace {

TEST(FocusPause, LosingTheFocusMidRunPausesAtOnceInALevelAndInFreeDrive) {
  struct Case {
    const char* scene;
    double wait;  // until the driving controls show
    bool intro;   // with an intro that nothing pauses (free drive's "Paus" is there from the start)
  };
  for (const Case& c : {Case{"LevelsScene", 3.6, true}, Case{"FreeMode", 1.0, false}}) {
    SCOPED_TRACE(c.scene);
    testkit::HarnessOptions o{c.scene, {}, [](game::Prefs p) { p.set(game::keys::TutStates, 16); }};
    o.ads = "off";
    testkit::Harness t(o);
    auto* events = t.rt().service<engine::AppEvents>();
    t.frames(2);
    if (c.intro) {
      events->postFocusLost();
      t.frames(1);
      EXPECT_FALSE(t.active("pausPanel")) << "nothing to pause before the run";
    }
    t.seconds(c.wait);
    ASSERT_TRUE(t.active("accelarator"));
    events->postFocusLost();
    t.frames(1);
    EXPECT_TRUE(t.active("pausPanel")) << "the panel at once";
    EXPECT_EQ(t.rt().time().timeScale, 0.0f);
    EXPECT_FALSE(events->inBackground()) << "a focus change is not the app leaving the foreground";
    if (auto* gp = game::GamePlayController::instance()) {
      const float clock = gp->timer;
      t.seconds(2.0);
      EXPECT_EQ(gp->timer, clock) << "the race clock stands still";
    }
    t.press("Resume");
    EXPECT_EQ(t.rt().time().timeScale, 1.0f);
  }
}

}  // namespace
