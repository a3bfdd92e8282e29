// The tutorial's menu states: from a first launch through the main menu,
// the garage and mode selection; what survives a restart; the OK presses
// of the later states and the end of the tutorial.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/ads/AdManager.h"
#include "game/garage/MainMenuController.h"
#include "game/services/ZephManager.h"
#include "game/state/Keys.h"
#include "tests/support/FakeAdNetwork.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/Harness.h"

namespace {
using testkit::Harness;
using testkit::HarnessOptions;
namespace keys = game::keys;

// Reads the stored tutorial state from the prefs, which is also what the next launch on the same
// data folder starts from.
int state(Harness& h) { return h.prefs().get(keys::TutStates); }
int hintsShown(Harness& h) {
  int n = 0;
  // Adds up the nine active flags, so a test can tell "no hint" from "exactly one" without knowing
  // which hint is up.
  for (int i = 0; i < 9; ++i) n += h.active("TutHint" + std::to_string(i));
  return n;
}
// Interstitials the networks were asked to show; a sequence shows at the end of a frame.
int interstitials(Harness& h, const testkit::FakeAds& ads) {
  // Calling this moves the game on by three frames. The count is a running total for the fake, so
  // a later check has to compare with an earlier reading.
  h.frames(3);
  return ads.interstitialsShown();
}
}  // namespace

TEST(Tutorial, FirstRunWalksFromMissingToModeSelectionHint) {
  testkit::FakeAds ads;
  // The fake is declared before the harness and captured by reference, so it is destroyed after
  // the app that uses it.
  Harness h(HarnessOptions{"Main", {}, {}}, [&](app::GameApp& a) { ads.install(a); });
  h.seconds(0.55);
  ASSERT_EQ(state(h), 0);
  ASSERT_TRUE(h.active("TutHint0"));

  h.press("TutOk0");
  // OK takes the hint away at once in state 1; state 2 and its hint follow by themselves within
  // 0.06 s.
  EXPECT_EQ(state(h), 1);
  EXPECT_EQ(hintsShown(h), 0);
  h.seconds(0.06);
  EXPECT_EQ(state(h), 2);
  EXPECT_TRUE(h.active("TutHint1"));

  h.press("Play");
  EXPECT_EQ(state(h), 4) << "state 3 passes within the same press";
  EXPECT_FALSE(h.active("TutHint1"));
  EXPECT_TRUE(h.active("TutHint3"));
  EXPECT_TRUE(h.active("CarBg"));
  EXPECT_FALSE(h.active("MainBg"));
  EXPECT_EQ(interstitials(h, ads), 0) << "no interstitial before the tutorial is over";

  h.press("nextbtn");
  EXPECT_FALSE(h.active("TutHint3"));
  EXPECT_TRUE(h.active("loading"));
  // 2.9 s and then 0.15 s more put the checks on either side of the 3 s wait: at 2.9 s the scene
  // is still "Main", at 3.05 s it has changed.
  h.seconds(2.9);
  EXPECT_EQ(h.scene(), "Main") << "the garage waits 3 s of game time";
  h.seconds(0.15);
  ASSERT_EQ(h.scene(), "ModeSelection");
  // The same bracketing for the mode hint: absent 0.9 s after the scene check, present at 1.05 s,
  // and the state moves to 5 only together with it.
  h.seconds(0.9);
  EXPECT_FALSE(h.active("Tutstates"));
  EXPECT_EQ(state(h), 4);
  h.seconds(0.15);
  EXPECT_TRUE(h.active("Tutstates"));
  EXPECT_EQ(state(h), 5);
}

TEST(Tutorial, StatesZeroAndTwoSurviveARestartWithoutTheirHint) {
  // All three launches share this folder. Each block destroys its harness before the next one
  // opens the folder, which is what makes it a restart.
  testkit::TempDir dir;
  {
    Harness h(HarnessOptions{"Main", dir.path(), {}});
    h.seconds(0.6);
    ASSERT_EQ(state(h), 0);
  }
  {
    Harness h(HarnessOptions{"Main", dir.path(), {}});
    h.seconds(1.0);
    EXPECT_EQ(state(h), 0);
    EXPECT_EQ(hintsShown(h), 0) << "only a missing state, 1 and 10 are shown again at start";
    // No hint is on screen after this restart, so the handler is called directly instead of
    // pressing an OK button.
    h.find("MainMenuController")->getComponent<game::MainMenuController>()->StateOK();
    h.seconds(0.1);
    ASSERT_EQ(state(h), 2);
  }
  {
    Harness h(HarnessOptions{"Main", dir.path(), {}});
    h.seconds(1.0);
    EXPECT_EQ(state(h), 2);
    EXPECT_EQ(hintsShown(h), 0);
    h.press("Play");
    EXPECT_EQ(state(h), 4) << "state 2 still advances on Play";
    EXPECT_TRUE(h.active("TutHint3"));
  }
}

TEST(Tutorial, OkPressesOfTheUpgradeStates) {
  struct Case {
    int from, to;
    // Number of the TutHint object expected on screen, or -1 for none.
    int hintShown;
  };
  // 12 and 14 move on by one, while 13 and 15 stay put and show the same hint as the state before
  // them. 7 stands for a state that OK neither changes nor answers with a hint.
  for (const Case& c : {Case{12, 13, 6}, Case{13, 13, 6}, Case{14, 15, 8}, Case{15, 15, 8}, Case{7, 7, -1}}) {
    SCOPED_TRACE(c.from);
    Harness h(HarnessOptions{"Main", {}, [&](game::Prefs p) { p.set(keys::TutStates, c.from); }});
    h.seconds(0.6);
    game::MainMenuController::instance()->StateOK();
    EXPECT_EQ(state(h), c.to);
    EXPECT_EQ(hintsShown(h), c.hintShown < 0 ? 0 : 1);
    if (c.hintShown >= 0) {
      EXPECT_TRUE(h.active("TutHint" + std::to_string(c.hintShown)));
    }
  }
}

TEST(Tutorial, UpgradeHintsAndTheEndOfTheTutorial) {
  {
    Harness h(HarnessOptions{"Main", {}, [](game::Prefs p) { p.set(keys::TutStates, 10); }});
    h.seconds(0.6);
    EXPECT_TRUE(h.active("TutHint2"));
    h.press("Play");
    h.press("Upgrade");
    EXPECT_EQ(state(h), 11);
    EXPECT_FALSE(h.active("TutHint2"));
    EXPECT_TRUE(h.active("upgradePanel0"));
    EXPECT_TRUE(h.active("colorPickerList0"));
    EXPECT_FALSE(h.active("simpleExit"));
    h.seconds(0.55);
    EXPECT_TRUE(h.active("TutHint4"));
  }
  {
    testkit::FakeAds ads;
    auto services = std::make_shared<testkit::FakeGameServices>();
    // The test keeps its own shared pointer to the services, so it can read the reported
    // achievement numbers while the app runs.
    Harness h(HarnessOptions{"Main", {}, [](game::Prefs p) { p.set(keys::TutStates, 15); }, testkit::use(services)},
              [&](app::GameApp& a) { ads.install(a); });
    h.seconds(0.6);
    h.press("Play");
    EXPECT_EQ(interstitials(h, ads), 0);
    h.press("Upgrade");
    h.press("UpgradeExit");
    EXPECT_EQ(state(h), 16);
    EXPECT_EQ(services->numbers(), std::vector<int>{1});
    EXPECT_FALSE(h.active("upgradeParent"));
    EXPECT_TRUE(h.active("simpleExit"));
    EXPECT_TRUE(h.active("Upgrade"));
    h.press("simpleExit");
    // Going back may or may not show an interstitial of its own; taking the total here makes the
    // next check count only what Play adds.
    int afterBack = interstitials(h, ads);
    h.press("Play");
    EXPECT_EQ(interstitials(h, ads), afterBack + 1) << "Play shows interstitials once the tutorial is over";
    h.press("Upgrade");
    h.press("UpgradeExit");
    EXPECT_EQ(services->numbers(), std::vector<int>{1}) << "achievement 1 only once";
  }
}
