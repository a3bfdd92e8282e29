// "Claim" taken, then "Claim*2" pressed in the second before the panel goes: there is nothing left
// to double, so no rewarded ad starts and the claim pays once. On the real level scene.
#include <gtest/gtest.h>

#include "game/race/GamePlayController.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"

using namespace game;

TEST(ClaimThenDouble, DoublingATakenClaimStartsNoAdAndPaysOnce) {
  testkit::HarnessOptions o;
  o.ads = "off";
  o.startScene = "LevelsScene";
  o.seed = [](Prefs p) {
    p.set(keys::earn, 500);
    p.set(keys::TutStates, 16);
  };
  testkit::Harness t(o);
  t.seconds(3.5);
  GamePlayController& gp = *GamePlayController::instance();
  gp.run.coinCollector = 12;
  gp.timer = 30.0f;
  gp.isWin = true;
  gp.Complete();
  t.seconds(2.05);
  ASSERT_TRUE(t.press("Claim"));
  t.frames(2);
  ASSERT_TRUE(t.press("Claim*2")) << "still on screen for the second before the panel goes";
  t.frames(2);
  EXPECT_FALSE(t.active("adLoadingCanvas")) << "no ad asked for";
  t.seconds(20);
  EXPECT_EQ(t.findAny("AdRewarded"), nullptr) << "no ad for a claim already taken";
  EXPECT_EQ(t.prefs().get(keys::earn), 500 + 1395);
}
