// Money near the top of what the save keeps (32 bits): a finished level's coins, score and stars
// and a free-coin payout stay at the largest value instead of wrapping to a negative wallet.
#include <gtest/gtest.h>

#include <limits>

#include "game/race/GamePlayController.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"

using namespace game;

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

TEST(MoneySaturation, SumsPastThirtyTwoBitsStayAtTheLargestValue) {
  struct Case {
    const char* name;
    int32_t earn, score, stars;
  };
  const Case cases[] = {
      {"wallet at the top", kMax - 1000, 5, 5},
      {"score at the top", 500, kMax - 10, 5},
      {"stars at the top", 500, 5, kMax - 1},
      {"all three at the top", kMax, kMax, kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::HarnessOptions o;
    o.ads = "off";
    o.startScene = "LevelsScene";
    o.seed = [&](Prefs p) {
      p.set(keys::earn, c.earn);
      p.set(keys::Score, c.score);
      p.set(keys::TotalStars, c.stars);
      p.set(keys::TutStates, 16);
      p.set(keys::Unlock, 14);
    };
    testkit::Harness t(o);
    t.seconds(3.5);
    GamePlayController& gp = *GamePlayController::instance();
    gp.run.coinCollector = 12;
    gp.timer = 30.0f;  // three stars: 1395 coins and 60 points on the first level
    gp.isWin = true;
    gp.Complete();
    t.seconds(2.05);
    ASSERT_TRUE(t.press("Claim"));
    t.seconds(4.0);
    EXPECT_EQ(t.prefs().get(keys::earn), int32_t(std::min<int64_t>(int64_t(c.earn) + 1395, kMax)));
    EXPECT_EQ(t.prefs().get(keys::Score), int32_t(std::min<int64_t>(int64_t(c.score) + 60, kMax)));
    EXPECT_EQ(t.prefs().get(keys::TotalStars), int32_t(std::min<int64_t>(int64_t(c.stars) + 3, kMax)));
    // The count-up of the totals bar stops at its last whole step, never past the wallet.
    const long long shown = std::stoll(t.text("totalCoinsShow"));
    EXPECT_GE(shown, c.earn);
    EXPECT_LE(shown, t.prefs().get(keys::earn));
  }
}

TEST(MoneySaturation, AFreeCoinPayoutIntoAFullWalletStaysAtTheTop) {
  testkit::HarnessOptions o;
  o.ads = "off";
  o.startScene = "Main";
  o.seed = [](Prefs p) {
    p.set(keys::earn, kMax - 100);
    p.set(keys::AdsIncrement2000, 3);
    p.set(keys::TutStates, 16);
  };
  testkit::Harness t(o);
  t.seconds(1.0);
  ASSERT_TRUE(t.press("FreeCoins"));
  t.seconds(0.5);
  EXPECT_EQ(t.prefs().get(keys::earn), kMax);
  EXPECT_EQ(t.prefs().get(keys::AdsIncrement2000), 0);
}

}  // namespace
