// The standalone arrow-driven car chooser: stepping through the cars, coin
// purchases, choosing an owned car, and the two ways out by build position.
#include <gtest/gtest.h>

#include "game/garage/VehicalSelection.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"

namespace {
using testkit::Harness;
using testkit::HarnessOptions;
namespace keys = game::keys;

// Seeds the coin balance first and then runs `more`, so a test can add keys or overwrite the
// balance. The lambda copies both arguments because it is called after this function returns. The
// null check matters because calling an empty std::function throws.
HarnessOptions chooser(int coins, std::function<void(game::Prefs)> more = {}) {
  return {"VehicalSelection", {}, [=](game::Prefs p) {
            p.set(keys::earn, coins);
            if (more) more(p);
          }};
}
}  // namespace

TEST(VehicalSelection, ArrowsStepThroughTheCarsAndStopAtBothEnds) {
  // Car 2 starts owned, so the walk to the right meets a locked car first and then an owned one.
  Harness h(chooser(0, [](game::Prefs p) { p.set(keys::UnlockVehical(2), 1); }));
  h.frames(2);
  auto* ctl = h.rt().findObjectOfType<game::VehicalSelection>();
  EXPECT_FALSE(h.active("leftArrow"));
  EXPECT_TRUE(h.active("Sparrow"));
  EXPECT_TRUE(h.prefs().has(keys::UnlockVehical(9)));
  h.press("rightArow");
  EXPECT_TRUE(h.active("Vireo") && !h.active("Sparrow"));
  EXPECT_TRUE(h.active("properties1"));
  EXPECT_TRUE(h.active("_lock"));
  EXPECT_EQ(h.text("priceText"), "1500");
  EXPECT_TRUE(h.active("priceLabel"));
  h.press("rightArow");
  EXPECT_FALSE(h.active("_lock")) << "car 2 is owned";
  EXPECT_FALSE(h.active("priceText"));
  // Car 2 is showing, so seven presses (i = 3 to 9) end on car 9.
  for (int i = 3; i <= 9; ++i) h.press("rightArow");
  EXPECT_EQ(ctl->shownCar(), 9);
  EXPECT_FALSE(h.active("rightArow"));
  // Calls the handler directly because the arrow is hidden by now; the index has to stay at 9 by
  // its own bound.
  ctl->right();  // a stray call past the end
  EXPECT_EQ(ctl->shownCar(), 9);
  for (int i = 8; i >= 0; --i) h.press("leftArrow");
  EXPECT_EQ(ctl->shownCar(), 0);
  EXPECT_FALSE(h.active("leftArrow"));
  EXPECT_TRUE(h.active("rightArow"));
  ctl->left();
  EXPECT_EQ(ctl->shownCar(), 0);
}

TEST(VehicalSelection, CoinsOnlyPurchaseThenChoosingLoadsPositionTwo) {
  {
    // 1000 coins are less than the 1500 asked for car 1, so the buy button opens the lock panel
    // instead of the purchase question.
    Harness h(chooser(1000));
    h.frames(2);
    h.press("rightArow");
    h.press("BuyVehical");
    EXPECT_TRUE(h.active("lockPanel"));
    h.press("LockOk");
    EXPECT_FALSE(h.active("lockPanel"));
  }
  {
    // Car 2 costs coins only here; the stars of the main garage do not apply.
    Harness h(chooser(3200, [](game::Prefs p) { p.set(keys::TotalStars, 0); }));
    h.frames(2);
    h.press("rightArow");
    h.press("rightArow");
    h.press("BuyVehical");
    ASSERT_TRUE(h.active("UnlockPanel"));
    h.press("UnlockYes");
    EXPECT_FALSE(h.active("UnlockPanel"));
    EXPECT_EQ(h.prefs().get(keys::UnlockVehical(2)), 1);
    // 3200 coins less a price of 3000 leaves 200.
    EXPECT_EQ(h.prefs().get(keys::earn), 200);
    EXPECT_EQ(h.text("totalCoins"), "200");
    EXPECT_FALSE(h.active("_lock"));
    // The same button now chooses the car, since it is owned. The choice is stored under both keys
    // at once, while the scene is checked a frame later.
    h.press("BuyVehical");
    EXPECT_EQ(h.prefs().get(keys::vehical), 2);
    EXPECT_EQ(h.prefs().get(keys::MainMenu_Vehical), 2);
    h.frames(1);
    EXPECT_EQ(h.scene(), "ModeSelection");
  }
  {
    Harness h(chooser(0));
    h.frames(2);
    h.press("Back");
    h.frames(1);
    EXPECT_EQ(h.scene(), "Splash");
  }
}
