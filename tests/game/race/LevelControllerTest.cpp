// The level controller on a running "LevelsScene": the finish, claim and
// result steps with their coin, star and score tables, unlocking, the panel
// buttons, the steering schemes and bad stored values.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/MeshRenderer.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/CarVisual.h"
#include "engine/vehicle/VehicleSettings.h"
#include "game/garage/GarageCars.h"
#include "game/menus/levelselection.h"
#include "game/race/GamePlayController.h"
#include "game/services/ZephManager.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"
#include "tests/support/LevelStart.h"

using namespace game;

namespace {

// The player has 500 coins to see the level's pay added to.
testkit::HarnessOptions level(std::function<void(Prefs)> more = {}) {
  // The callback is captured by value because the options outlive this function's parameter. It
  // runs after the 500 coins are stored, so a test can overwrite them or any other key set before
  // it.
  return testkit::levelStart({.tunedCar = true, .more = [more](Prefs p) {
                                p.set(keys::earn, 500);
                                if (more) more(p);
                              }});
}

// Finishes the running level as the finish trigger would, `seconds` into the run.
GamePlayController& finish(testkit::Harness& t, float seconds, int pickups) {
  // The run must be past its intro, so callers wait 3.5 s first. The two seconds after Complete
  // bring up the complete panel, and the controller is returned with its claim still open.
  GamePlayController& gp = *GamePlayController::instance();
  gp.run.coinCollector = pickups;
  gp.timer = seconds;
  gp.isWin = true;
  gp.Complete();
  t.seconds(2.05);
  return gp;
}
}  // namespace

TEST(LevelTables, StarBandsAndRunTimeText) {
  struct Case {
    float t;
    int band;
    const char* text;
  };
  for (const Case& c :
       {Case{9.5f, 0, "0 : 10"}, Case{10.0f, 3, "0 : 10"}, Case{49.99f, 3, "0 : 50"}, Case{50.0f, 2, "0 : 50"},
        Case{89.9f, 2, "1 : 30"}, Case{90.0f, 1, "1 : 30"}, Case{125.4f, 1, "2 : 05"}, Case{59.6f, 2, "1 : 00"}}) {
    EXPECT_EQ(starBand(c.t), c.band) << c.t;
    EXPECT_EQ(formatRunTime(c.t), c.text) << c.t;
  }
}

TEST(LevelTables, StarBonusFollowsTheSinglePrecisionArithmeticOfEveryRow) {
  // A row is a level counted from 0 and its columns are bands 1 to 3. The fraction is dropped
  // after multiplying by the band, not before: level 13's 1172, 2345 and 3517 fit 1172.5 taken
  // once, twice and three times, where tripling a truncated 1172 would give 3516.
  const int expected[15][3] = {{425, 850, 1275},   {425, 850, 1275},   {525, 1050, 1575},  {550, 1100, 1650},
                               {625, 1250, 1875},  {675, 1350, 2025},  {700, 1400, 2100},  {800, 1600, 2400},
                               {900, 1800, 2700},  {1000, 2000, 3000}, {1031, 2062, 3093}, {1050, 2100, 3150},
                               {1105, 2210, 3315}, {1172, 2345, 3517}, {577, 1155, 1732}};
  for (int n = 0; n < 15; ++n) {
    EXPECT_EQ(starBonus(n, 0), 0) << n;
    for (int b = 1; b <= 3; ++b) EXPECT_EQ(starBonus(n, b), expected[n][b - 1]) << "level " << n << " band " << b;
  }
  // A level on either side of the table pays nothing instead of reading past its ends.
  EXPECT_EQ(starBonus(15, 3), 0);
  EXPECT_EQ(starBonus(-1, 3), 0);
}

// Follows one finish through both panels: the claim panel offers the reward and its double, the
// claim stores coins, stars and score, and the result panel then counts up to what is already
// stored.
TEST(LevelFinish, ClaimAndResultPayTheTablesAndCountUpToTheExactTotals) {
  struct Case {
    float time;
    int pickups, level;
    // The reward is ten coins a pickup plus the star bonus. The scores fit 20 for each star times
    // the level's number counted from one: level 14 with three stars gives 20 * 15 * 3 = 900. No
    // stars means no bonus and no score.
    int reward, stars, score;
  };
  // 12 pickups, 3 stars, level 0: 120 + 1275, counted from 120 in steps of 10; the last frame
  // shows 1395, not the 1390 of the last whole step. Level 14's 1732 and 900 are no whole steps either.
  for (const Case& c : {Case{30.0f, 12, 0, 1395, 3, 60}, Case{9.5f, 0, 0, 0, 0, 0}, Case{50.0f, 0, 0, 850, 2, 40},
                        Case{90.0f, 0, 0, 425, 1, 20}, Case{30.0f, 0, 14, 1732, 3, 900}}) {
    SCOPED_TRACE("finish at " + std::to_string(c.time) + " s, level " + std::to_string(c.level));
    testkit::Harness t(level([&](Prefs p) {
      p.set(keys::SelectedLevel, c.level);
      p.set(keys::LevelStar(c.level + 1), 3);  // replaced even by fewer stars
      p.set(keys::Unlock, 14);
    }));
    t.seconds(3.5);
    GamePlayController& gp = finish(t, c.time, c.pickups);
    ASSERT_TRUE(t.active("completePanel"));
    EXPECT_TRUE(gp.claimPanelOpen());
    EXPECT_EQ(t.text("cliamText0"), std::to_string(c.reward));
    EXPECT_EQ(t.text("cliamText1"), std::to_string(2 * c.reward));
    EXPECT_EQ(t.text("timetext"), formatRunTime(c.time));
    t.press("Claim");
    // The result step follows the claim by about a second. The short extra 0.05 s lands the checks
    // just after it, while the counters are still on their way up.
    t.seconds(1.05);
    EXPECT_TRUE(t.active("onClaimActiveButtons"));
    EXPECT_FALSE(t.active("hideClaimButton"));
    // The whole sum is in the store while the screen is still counting, so leaving the panel early
    // would lose no coins.
    EXPECT_EQ(t.prefs().get(keys::earn), 500 + c.reward);
    EXPECT_EQ(t.prefs().get(keys::LevelStar(c.level + 1)), c.stars);
    // The three stars seeded for this level leave no trace in the total, which holds just what
    // this run earned.
    EXPECT_EQ(t.prefs().get(keys::TotalStars), c.stars);
    EXPECT_EQ(t.prefs().get(keys::Score), c.score);
    // Part way up the counters are below the totals, on a whole step from where they began.
    if (c.reward > 200) {
      // The counter starts at the pickups' coins, so those are taken off before testing for whole
      // steps. Small rewards are left out, since their count may already be over by now.
      const int shown = std::stoi(t.text("coinsText"));
      EXPECT_LT(shown, c.reward);
      EXPECT_EQ((shown - 10 * c.pickups) % coinStep(c.level), 0) << shown;
    }
    // Long enough for the last star, which comes 2.3 s into the result step, and for both counters
    // to finish.
    t.seconds(3.0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(t.active("starsprite" + std::to_string(k)), k < c.stars) << "star " << k;
    if (c.reward > 0) {
      EXPECT_EQ(t.text("coinsText"), std::to_string(c.reward));
      EXPECT_EQ(t.text("totalCoinsShow"), std::to_string(500 + c.reward));
    }
    EXPECT_EQ(t.text("scoreText"), std::to_string(c.score));
    // Both flags must be down once the counters have reached their totals; one still up would mean
    // a count that never ended.
    EXPECT_FALSE(gp.isCoinsRound);
    EXPECT_FALSE(gp.isScoreRound);
  }
}

TEST(LevelFinish, StarsAppearOneByOneAtTheirTimes) {
  testkit::Harness t(level());
  t.seconds(3.5);
  finish(t, 20.0f, 0);
  t.press("Claim");
  t.seconds(1.0);
  // Seconds from the start of the result step, which the one-second wait after the claim has just
  // reached.
  const double at[3] = {0.3, 1.5, 2.3};
  double elapsed = 0;
  for (int k = 0; k < 3; ++k) {
    // Each star is checked 0.05 s before and 0.05 s after its time. For the second one, 0.35 s
    // have passed, so the wait is 1.5 - 0.35 - 0.05 = 1.1 s, and the star must be missing at 1.45
    // s and there at 1.55 s.
    t.seconds(at[k] - elapsed - 0.05);
    EXPECT_FALSE(t.active("starsprite" + std::to_string(k))) << k;
    t.seconds(0.1);
    EXPECT_TRUE(t.active("starsprite" + std::to_string(k))) << k;
    elapsed = at[k] + 0.05;
  }
}

TEST(LevelFinish, DoubleClaimPaysTwiceOnceAndCompleteRunsOnce) {
  testkit::Harness t(level());
  t.seconds(3.5);
  // The double claim covers pickups as well as bonus: 2 * (120 + 1275) = 2790 coins on top of the
  // 500. The stars are not doubled and stay at 3, whatever is called twice.
  GamePlayController& gp = finish(t, 30.0f, 12);
  gp.Complete();  // a second finish trigger
  t.seconds(2.1);
  t.press("Claim*2");
  gp.Claim2();  // the watched ad's reward
  gp.Claim2();  // a late duplicate pays nothing more
  // The first payment closes the claim, and a closed claim is what makes the later call pay
  // nothing.
  EXPECT_FALSE(gp.claimPanelOpen());
  t.seconds(1.05);
  EXPECT_EQ(t.prefs().get(keys::earn), 500 + 2 * 1395);
  EXPECT_EQ(t.prefs().get(keys::TotalStars), 3);
}

// Finishing level 2 with 5 already open must not pull the key back to 3, and finishing 14 must not
// open a level 15 that does not exist. Only a finish on the highest open level moves it, by one.
TEST(LevelFinish, UnlockRisesOnlyFromTheHighestOpenLevelAndNeverPast14) {
  struct Case {
    int level, unlock, after;
  };
  for (const Case& c : {Case{0, 0, 1}, Case{14, 14, 14}, Case{2, 5, 5}, Case{13, 13, 14}}) {
    testkit::Harness t(level([&](Prefs p) {
      p.set(keys::SelectedLevel, c.level);
      p.set(keys::Unlock, c.unlock);
    }));
    t.seconds(3.5);
    finish(t, 30.0f, 0);
    t.press("Claim");
    t.seconds(1.05);
    EXPECT_EQ(t.prefs().get(keys::Unlock), c.after) << "level " << c.level << " unlock " << c.unlock;
  }
}

// There is no level to advance to, so the key has to stay at 14; 15 would be refused by the level
// scene the next time it is built.
TEST(LevelFinish, NextAfterTheLastLevelStaysOnItAndGoesToMain) {
  testkit::Harness t(level([](Prefs p) {
    p.set(keys::SelectedLevel, 14);
    p.set(keys::Unlock, 14);
  }));
  t.seconds(3.5);
  finish(t, 30.0f, 0);
  t.press("Claim");
  t.seconds(1.05);
  t.press("Next");
  EXPECT_TRUE(t.runUntilScene("Main", 2.0));
  EXPECT_EQ(t.prefs().get(keys::SelectedLevel), 14);
}

TEST(LevelFinish, LikeAndRatePanelsShowTogetherOnLevelSeven) {
  // All three requests are stored at once, to show which panels win: like and rate appear
  // together, and the Civic panel is held back.
  testkit::Harness t(level([](Prefs p) {
    p.set(keys::SelectedLevel, 7);
    p.set(keys::Rateus, 1);
    p.set(keys::LikePanel, 1);
    p.set(keys::CivicUnlock, 1);
  }));
  t.seconds(3.5);
  finish(t, 30.0f, 0);
  t.press("Claim");
  t.seconds(1.05);
  EXPECT_TRUE(t.active("likePanel"));
  EXPECT_TRUE(t.active("rateusPanel"));
  EXPECT_FALSE(t.active("CivicUnlockPanel"));
  t.press("LikeNo");
  EXPECT_EQ(t.prefs().get(keys::LikePanel), 0);
  // Saying no to one panel answers only that one; the rating request stays stored.
  EXPECT_EQ(t.prefs().get(keys::Rateus), 1);
}

TEST(LevelFail, CrashShowsTheFailPanelAfterThreeSecondsButNotAfterTheFinish) {
  for (bool won : {false, true}) {
    testkit::Harness t(level());
    t.seconds(3.5);
    GamePlayController& gp = *GamePlayController::instance();
    // The finish is marked before the crash is reported, as when a car wrecks just past the line.
    // That crash must neither open the panel nor stop time.
    gp.isWin = won;
    gp.Fail();
    // The two waits straddle the three-second delay: nothing at 2.9 s, the panel at 3.1 s.
    t.seconds(2.9);
    EXPECT_FALSE(t.active("failPanel"));
    t.seconds(0.2);
    EXPECT_EQ(t.active("failPanel"), !won) << (won ? "after the finish" : "before the finish");
    EXPECT_EQ(t.rt().time().timeScale, won ? 1.0f : 0.0f);
  }
}

TEST(LevelPanels, PauseWaitsThreeSecondsThenResumeRestoresTime) {
  testkit::Harness t(level());
  t.seconds(3.5);
  t.press("Paus");
  EXPECT_TRUE(t.active("loading"));
  t.seconds(2.9);
  EXPECT_FALSE(t.active("pausPanel"));
  t.seconds(0.2);
  EXPECT_TRUE(t.active("pausPanel"));
  EXPECT_EQ(t.rt().time().timeScale, 0.0f);
  // The harness keeps running frames while timeScale is 0, so an unchanged timer shows that the
  // race clock really stops and not that nothing ran.
  const float frozen = GamePlayController::instance()->timer;
  t.seconds(1.0);
  EXPECT_EQ(GamePlayController::instance()->timer, frozen);
  t.press("Resume");
  EXPECT_FALSE(t.active("pausPanel"));
  EXPECT_EQ(t.rt().time().timeScale, 1.0f);
}

TEST(LevelStart, TheDrivenCarCarriesTheGaragePaint) {
  testkit::Harness t(level([](Prefs p) { p.set(keys::CarColor(0), std::string("#FF0000")); }));
  t.seconds(0.5);
  engine::GameObject* car = GamePlayController::instance()->car.get();
  ASSERT_NE(car, nullptr);
  auto* vis = car->getComponentInChildren<engine::CarVisual>(true);
  ASSERT_NE(vis, nullptr);
  const auto& spec = game::garageCars(t.rt()).cars[0];
  // The paint is one of several materials on the body, found by the index the garage keeps for
  // this car. The stored "#FF0000" has to arrive there as red 1 and green and blue 0.
  const glm::vec3 paint =
      vis->body.get()->getComponent<engine::MeshRenderer>()->materials[std::size_t(spec.paintMaterialIndex)].color;
  EXPECT_NEAR(paint.r, 1.0f, 1e-3f);
  EXPECT_NEAR(paint.g, 0.0f, 1e-3f);
  EXPECT_NEAR(paint.b, 0.0f, 1e-3f);
}

TEST(LevelStart, SteeringSchemesSetButtonsAndFlags) {
  struct Case {
    int scheme;
    bool tilday, steering, lr, tilt;
  };
  // 3 (what "Steering" stores) leaves the buttons as the scene placed them: "LRbtn" hidden, since it
  // shares its spot with "Tilday".
  for (const Case& c : {Case{0, true, true, false, false}, Case{1, false, true, true, true},
                        Case{2, false, false, true, true}, Case{3, true, true, false, false}}) {
    // The scheme is stored before the level starts, so this covers what the controller sets up
    // from the key, not what pressing a scheme button does.
    testkit::Harness t(level([&](Prefs p) { p.set(keys::CarControl, c.scheme); }));
    t.seconds(3.5);
    EXPECT_EQ(t.active("Tilday"), c.tilday) << c.scheme;
    EXPECT_EQ(t.active("Steering"), c.steering) << c.scheme;
    EXPECT_EQ(t.active("LRbtn"), c.lr) << c.scheme;
    EXPECT_EQ(engine::VehicleSettings::of(t.rt()).tiltSteering, c.tilt) << c.scheme;
  }
}

// A stat the store holds badly plays with a safe value; a level or car index out of range is
// refused by the scene before anything is built (tests/game/race/ChosenLevelTest.cpp); neither
// changes a key.
TEST(LevelStart, BadStoredStatsPlayWithSafeValuesAndBadIndicesAreRefusedChangingNoKey) {
  {
    testkit::Harness t(level([](Prefs p) { p.set(keys::steering(0), std::nanf("")); }));
    // The message is announced before the frames that build the level, since that is when the bad
    // stat is read and reported.
    t.log().expectError("\"steering0\" holds nan");
    t.frames(2);
    GamePlayController& gp = *GamePlayController::instance();
    EXPECT_EQ(gp.levelIndex(), 0);
    EXPECT_EQ(gp.carIndex(), 0);
    EXPECT_TRUE(t.active("Level1"));
    EXPECT_EQ(t.text("levelNumber"), "Level : 1");
    ASSERT_TRUE(gp.car);
    auto* cc = gp.car->getComponent<engine::CarController>();
    EXPECT_EQ(cc->maxSpeedKmh, 130.0f);
    EXPECT_TRUE(std::isfinite(cc->steerAngleDeg));
    // NaN is unequal even to itself, so a plain comparison could not show that the key was left
    // alone.
    EXPECT_TRUE(std::isnan(t.prefs().get(keys::steering(0))));
  }
  {
    // Both indices are out of range here, and the level's is the one reported. Neither key may be
    // corrected in the store.
    testkit::Harness t(level([](Prefs p) {
      p.set(keys::vehical, 12);
      p.set(keys::SelectedLevel, 20);
    }));
    t.log().expectError("\"SelectedLevel\" = 20");
    t.frames(2);
    EXPECT_EQ(GamePlayController::instance(), nullptr);
    EXPECT_EQ(t.prefs().get(keys::vehical), 12);
    EXPECT_EQ(t.prefs().get(keys::SelectedLevel), 20);
    // Asking whether the key exists tells an untouched store from one where a zero was written.
    for (int n = 1; n <= 15; ++n) EXPECT_FALSE(t.prefs().has(keys::LevelStar(n))) << n;
    EXPECT_FALSE(t.prefs().has(keys::ContainerPos));
  }
}

// Each mode has its own key and its own selection scene. The normal mode goes from level 0 to 1
// and the stunts from 3 to 4, while the tutorial moves from 9 to 10 and a value of 16 stays put.
TEST(LevelFinish, NextAdvancesTheModeKeyAndTheTutorialThenOpensTheLevelSelection) {
  struct Case {
    const char* scene;
    const char* selection;
    int tut, tutAfter;
  };
  for (const Case& c :
       {Case{"LevelsScene", "LevelSelction", 9, 10}, Case{"ImpossibleStunts", "LevelSelctionImpossibe", 16, 16}}) {
    const bool stunt = std::string(c.scene) == "ImpossibleStunts";
    auto o = level([&](Prefs p) {
      p.set(keys::TutStates, c.tut);
      p.set(keys::SelectedLevel1, stunt ? 3 : 0);
      p.set(keys::Next, 0);
    });
    o.startScene = c.scene;
    testkit::Harness t(o);
    t.seconds(3.5);
    finish(t, 30.0f, 0);
    t.press("Claim");
    t.seconds(1.05);
    if (c.tut == 9) {
      EXPECT_TRUE(t.active("LevelTut3"));
    }
    t.press("Next");
    EXPECT_EQ(t.prefs().get(keys::TutStates), c.tutAfter);
    EXPECT_EQ(t.prefs().get(stunt ? keys::SelectedLevel1 : keys::SelectedLevel), stunt ? 4 : 1);
    // The menu's static copy has to move together with the stored key, or the selection scene and
    // the next run could disagree about the level.
    EXPECT_EQ(levelselection::selectedLevel, stunt ? 4 : 1);
    EXPECT_TRUE(t.runUntilScene(c.selection, 5.0)) << c.scene;
  }
}
