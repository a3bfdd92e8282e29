// The free-coin panel: each offer pays its amount once its count of watched
// ads reaches the threshold, resets the count, announces the coins; the count
// grows only through a completed rewarded ad.
#include <gtest/gtest.h>

#include "game/rewards/RewardManager.h"
#include "game/state/Keys.h"
#include "tests/game/ads/AdKit.h"

using testkit::Harness;
using testkit::HarnessOptions;
namespace keys = game::keys;

namespace {
// The index is the offer number minus one, so offer 1 counts in kCounters[0]. The numbers in the
// key names are not the payouts: AdsIncrement2000 belongs to the offer that pays 3000, and
// AdsIncrement10000 to the one that pays 15000.
const game::PrefKey<int32_t>* kCounters[4] = {&keys::AdsIncrement2000, &keys::AdsIncrement5000,
                                              &keys::AdsIncrement10000, &keys::AdsIncrement20000};

// Offers are numbered from 1, and offer 0 presets no counter, for the tests that earn their count
// through an ad. The lambda takes both arguments by value because it runs after this function has
// returned.
HarnessOptions mainWith(int offer, int count) {
  return HarnessOptions{"Main", {}, [offer, count](game::Prefs p) {
                          p.set(keys::TutStates, 16);
                          if (offer > 0) p.set(*kCounters[offer - 1], count);
                        }};
}
}  // namespace

// Each offer is tried exactly at its threshold (3, 5, 10 and 20 ads). Offer 4 is also tried above
// it at 25, and offers 1 and 4 one ad short, at 2 and 19, where nothing may be paid and the count
// must stay.
TEST(FreeCash, EachOfferPaysItsAmountOnceAtItsThreshold) {
  struct Case {
    int offer, count;
    int paid;
    const char* popup;
  };
  for (const Case& c :
       {Case{1, 3, 3000, "3000"}, Case{2, 5, 5000, "5000"}, Case{3, 10, 15000, "15000"}, Case{4, 20, 50000, "50000"},
        Case{4, 25, 50000, "50000"}, Case{1, 2, 0, ""}, Case{4, 19, 0, ""}}) {
    SCOPED_TRACE("offer " + std::to_string(c.offer) + " at " + std::to_string(c.count));
    Harness h(mainWith(c.offer, c.count));
    h.seconds(0.6);
    // The seed does not set the balance, so the payout is checked as a difference from this
    // reading, taken before the panel opens.
    const int before = h.prefs().get(keys::earn);
    h.press("FreeCoins");
    h.frames(2);
    const std::string n = std::to_string(c.offer);
    EXPECT_EQ(h.prefs().get(keys::earn), before + c.paid);
    // Paying clears the counter instead of subtracting the threshold: 25 watched ads against a
    // threshold of 20 leave 0, not 5. An unpaid offer keeps its count, so 2 of 3 stays 2.
    EXPECT_EQ(h.prefs().get(*kCounters[c.offer - 1]), c.paid ? 0 : c.count) << "no surplus carried over";
    EXPECT_EQ(h.text("AdsText" + n), c.paid ? "0" : std::to_string(c.count));
    EXPECT_EQ(h.active("FreeCashPopup"), c.paid > 0);
    if (c.paid) {
      EXPECT_EQ(h.text("FreeCashText"), c.popup);
      h.press("FreeCashClose");
      EXPECT_FALSE(h.active("FreeCashPopup"));
    }
    // The panel is still open, so a payout that repeated on later frames would show up in the
    // balance here.
    h.seconds(6);
    EXPECT_EQ(h.prefs().get(keys::earn), before + c.paid) << "paid once";
  }
}

// No ad runs in this test. It calls the reward manager directly to raise the count from 2 to 3,
// then checks that the open panel notices the threshold by itself, without another press.
TEST(FreeCash, PanelShowsProgressAndACountedAdPaysOnTheNextFrame) {
  Harness h(mainWith(1, 2));
  h.seconds(0.6);
  h.press("FreeCoins");
  h.frames(1);
  // The count and the rest of the line are two separate texts: "2" and "/3 watched" join to "2/3
  // watched".
  EXPECT_EQ(h.text("AdsText1") + h.text("OfferWatched1"), "2/3 watched");
  EXPECT_EQ(h.text("OfferWatched4"), "/20 watched");
  const int before = h.prefs().get(keys::earn);
  auto* r = game::RewardManager::Instance();
  // Both values are needed for a count: is3000 arms offer 1 and RewardType selects it.
  r->is3000 = 1;
  r->RewardType = 1;
  r->ManageAllRewards();
  // The counter is read before another frame runs, so the count is made inside the call. The
  // payout and the reset to 0 come with the next frame.
  EXPECT_EQ(h.prefs().get(keys::AdsIncrement2000), 3);
  h.frames(1);
  EXPECT_EQ(h.prefs().get(keys::earn), before + 3000);
  EXPECT_EQ(h.text("AdsText1"), "0");
  EXPECT_EQ(h.text("FreeCashText"), "3000");
}

// Offer 2 needs 5 ads, so a single one stays below the threshold and the count of 1 remains to be
// read.
TEST(FreeCash, WatchingAnAdCountsOnlyWhenItCompletes) {
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipped" : "watched");
    Harness h(mainWith(0, 0),
              adkit::local([](adkit::LocalNetworkConfig& c) { adkit::answers(c, {adkit::Answer::Fill}); }));
    h.seconds(0.6);
    h.press("FreeCoins");
    h.press("WatchAd2");
    EXPECT_TRUE(h.active("adLoadingCanvas"));
    // The rewarded ad has to be on screen before it can be skipped, so the test ends here if none
    // appears within the limit.
    ASSERT_GT(adkit::runUntil(
                  h, [&] { return h.findAny("AdRewarded") != nullptr; }, 9),
              0);
    if (skip) h.press("AdSkip");
    // In the watched pass nothing is pressed: this wait alone lets the ad run to its end and
    // count.
    h.seconds(16);
    EXPECT_EQ(h.prefs().get(keys::AdsIncrement5000), skip ? 0 : 1);
    EXPECT_EQ(h.text("AdsText2"), skip ? "0" : "1");
    EXPECT_TRUE(h.active("freeCoinsPanel")) << "the panel is there to go on with";
  }
}

// The loading box's close shows after 7 s while the request still runs for up to a second more: the
// panel under it stays shut to presses until the request is over, so neither a second offer nor the
// panel's CLOSE can be pressed with an ad on its way, and the ad that comes pays the offer that asked.
TEST(FreeCash, ThePanelTakesNoPressUntilTheRewardedRequestIsOver) {
  struct Case {
    const char* name;
    adkit::Answer answer;
    int counted;
  };
  for (const Case& c : {Case{"ad ready after the close shows", adkit::Answer::Fill, 1},
                        Case{"no ad at all", adkit::Answer::Never, 0}}) {
    SCOPED_TRACE(c.name);
    Harness h(mainWith(0, 0), adkit::local([&](adkit::LocalNetworkConfig& n) {
                // With the latency entries cleared, defaultLatency sets the answer time. 7.5 s
                // falls between the close button's appearance at 7 s and the end of the request up
                // to a second later, which is the gap this test is about.
                adkit::answers(n, {c.answer});
                n.initSeconds = 0.1;
                n.latency.clear();
                n.defaultLatency = 7.5;
              }));
    h.seconds(0.6);
    h.press("FreeCoins");
    h.press("WatchAd1");
    ASSERT_GT(adkit::runUntil(
                  h, [&] { return h.active("closeButton"); }, 8),
              0);
    // unreachable() gives the reason a button cannot be pressed, and an empty string means it can.
    // Under the loading box any reason will do. Once the box is closed, the exact reason below
    // shows that the panel itself is holding the buttons back.
    EXPECT_NE(h.unreachable("Back"), "");
    h.press("closeButton");
    EXPECT_FALSE(h.active("adLoadingCanvas"));
    for (const char* b : {"Back", "WatchAd1", "WatchAd4"}) {
      EXPECT_EQ(h.unreachable(b), "is not interactable") << b;
    }

    if (c.counted) {
      ASSERT_GT(adkit::runUntil(
                    h, [&] { return h.active("AdRewarded"); }, 3),
                0);
    }
    h.seconds(17);
    EXPECT_FALSE(h.active("adLoadingCanvas")) << "nothing left over the panel";
    EXPECT_FALSE(h.active("AdRewarded"));
    EXPECT_EQ(h.prefs().get(keys::AdsIncrement2000), c.counted);
    // The count belongs to offer 1, which asked for the ad. Offer 4, shut while the request ran,
    // gets nothing.
    EXPECT_EQ(h.prefs().get(keys::AdsIncrement20000), 0);
    EXPECT_EQ(h.text("AdsText1"), std::to_string(c.counted));
    ASSERT_TRUE(h.press("Back")) << "the panel is back in the player's hands";
    EXPECT_FALSE(h.active("freeCoinsPanel"));
  }
}
