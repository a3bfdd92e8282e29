// The reward manager: the four offers' counted ads, one per arming, and the level's doubled claim and revive, which
// reach only the run of the level that asked, only while it can take them.
#include <gtest/gtest.h>

#include <thread>

#include "game/rewards/LevelRewardTarget.h"
#include "game/rewards/RewardManager.h"
#include "game/state/Keys.h"
#include "tests/game/ads/AdKit.h"

using testkit::Harness;
using testkit::HarnessOptions;
namespace keys = game::keys;

namespace {

// Counts the calls instead of paying, so a reward delivered twice reads as 2.
struct FakeLevel : game::LevelRewardTarget {
  bool open = true;
  int claims2 = 0, revives = 0;
  bool claimPanelOpen() const override { return open; }
  void Claim2() override { ++claims2; }
  void ReviveReward() override { ++revives; }
};

// Ties an offer's RewardType to its arming flag and its saved counter, so one loop can run the
// same checks on all four.
struct Offer {
  int type;
  // A pointer to a member rather than to a value: the table exists before any manager does, and
  // r->*o.armed applies it to the manager of the current harness.
  int32_t game::RewardManager::*armed;
  const game::PrefKey<int32_t>* key;
};
const Offer kOffers[4] = {{1, &game::RewardManager::is3000, &keys::AdsIncrement2000},
                          {2, &game::RewardManager::is5000, &keys::AdsIncrement5000},
                          {3, &game::RewardManager::is10000, &keys::AdsIncrement10000},
                          {4, &game::RewardManager::is20000, &keys::AdsIncrement20000}};

}  // namespace

// Covers two ways a repeat is held back. The second call comes 0.5 s after the first, the third 2
// s after it. RewardType is still set at the third call, so the cleared flag is what stops it.
TEST(RewardDispatch, EachOfferCountsOneAdPerArmingWithinItsGuard) {
  for (const Offer& o : kOffers) {
    SCOPED_TRACE(o.type);
    Harness h(adkit::kQuietScene);
    auto* r = game::RewardManager::Instance();
    h.frames(1);
    r->*o.armed = 1;
    r->RewardType = o.type;
    r->ManageAllRewards();
    h.seconds(0.5);
    r->ManageAllRewards();
    EXPECT_EQ(h.prefs().get(*o.key), 1) << "two notifications 0.5 s apart count once";
    h.seconds(1.5);
    EXPECT_EQ(r->*o.armed, 0) << "the count disarms the offer";
    r->ManageAllRewards();
    EXPECT_EQ(h.prefs().get(*o.key), 1) << "2 s later, without a new arming, nothing counts";
    // The other three counters must stay at 0, which would catch a type wired to the wrong key.
    for (const Offer& other : kOffers) {
      if (other.type != o.type) {
        EXPECT_EQ(h.prefs().get(*other.key), 0);
      }
    }
  }
}

// A player who watches one ad after another: each press arms the offer again and its ad counts,
// however soon after the last count it ends.
TEST(RewardDispatch, EveryArmedAdCountsHoweverSoonAfterTheLast) {
  struct Case {
    double armAgainAfter, endsAfter;  // seconds after the first count
  };
  // In Case{0.2, 0.6} the offer is armed again 0.2 s after the first count and its ad ends at 0.6
  // s, so the second wait is 0.4 s. endsAfter may not be smaller than armAgainAfter, or that wait
  // would be negative.
  for (const Case& c : {Case{0.0, 0.0}, Case{0.1, 0.2}, Case{0.2, 0.6}, Case{0.5, 1.2}, Case{0.9, 1.1}, Case{1.5, 1.6}})
    for (const Offer& o : kOffers) {
      SCOPED_TRACE("offer " + std::to_string(o.type) + ", armed again after " + std::to_string(c.armAgainAfter) +
                   " s, ad ends after " + std::to_string(c.endsAfter) + " s");
      Harness h(adkit::kQuietScene);
      auto* r = game::RewardManager::Instance();
      h.frames(1);
      r->*o.armed = 1;
      r->RewardType = o.type;
      r->ManageAllRewards();
      h.seconds(c.armAgainAfter);
      r->*o.armed = 1;
      r->RewardType = o.type;
      h.seconds(c.endsAfter - c.armAgainAfter);
      r->ManageAllRewards();
      // Leaves time for a count that is held back for a moment. The test requires the second ad to
      // count, not that it does so within the call.
      h.seconds(2.0);
      EXPECT_EQ(h.prefs().get(*o.key), 2);
    }
}

TEST(RewardDispatch, AnAbandonedOfferStaysArmedAndTypeZeroPaysNothing) {
  Harness h(adkit::kQuietScene);
  auto* r = game::RewardManager::Instance();
  h.frames(1);
  r->ManageAllRewards();  // nothing armed since launch
  for (const Offer& o : kOffers) EXPECT_EQ(h.prefs().get(*o.key), 0);

  r->is3000 = 1;
  r->RewardType = 1;  // its ad never completes
  // Arming offer 2 does not disarm offer 1. RewardType now selects offer 2, so the notification
  // counts that one and leaves is3000 at 1.
  r->is5000 = 1;
  r->RewardType = 2;
  r->ManageAllRewards();
  EXPECT_EQ(h.prefs().get(keys::AdsIncrement5000), 1);
  EXPECT_EQ(h.prefs().get(keys::AdsIncrement2000), 0);
  EXPECT_EQ(r->is3000, 1);
  h.seconds(1.5);
  // Only the type is set again, not is3000, so a count here proves that the earlier arming
  // survived offer 2's reward.
  r->RewardType = 1;
  r->ManageAllRewards();
  EXPECT_EQ(h.prefs().get(keys::AdsIncrement2000), 1) << "offer 1 was still armed";
}

// A reward is tied to the registration that was current when the ad was requested. The last two
// cases register the same object again and still expect nothing, so comparing the level's address
// would not be enough. The open claim panel matters to the double claim only: the revive arrives
// with it closed.
TEST(RewardDispatch, LevelRewardsReachOnlyTheLevelThatAskedWhileItCanTakeThem) {
  struct Case {
    const char* name;
    int type;
    bool registered, claimOpen, reRegistered;
    int claims2, revives;
  };
  for (const Case& c : {Case{"double claim", game::RewardManager::kClaim2, true, true, false, 1, 0},
                        Case{"double claim with no claim open", game::RewardManager::kClaim2, true, false, false, 0, 0},
                        Case{"revive", game::RewardManager::kRevive, true, false, false, 0, 1},
                        Case{"no level running", game::RewardManager::kClaim2, false, true, false, 0, 0},
                        Case{"a later run of the level", game::RewardManager::kClaim2, true, true, true, 0, 0},
                        Case{"revive for a later run", game::RewardManager::kRevive, true, true, true, 0, 0}}) {
    SCOPED_TRACE(c.name);
    Harness h(adkit::kQuietScene);
    FakeLevel level;
    level.open = c.claimOpen;
    if (c.registered) game::setLevelRewardTarget(&level);
    auto* r = game::RewardManager::Instance();
    h.frames(1);
    r->RewardType = c.type;
    // Has to come after the level is registered and before it is registered again, because this
    // call fixes which run the reward belongs to.
    r->noteRewardedRequest();  // the ad manager does this as the sequence starts
    if (c.reRegistered) {
      game::clearLevelRewardTarget(&level);
      game::setLevelRewardTarget(&level);
    }
    // Stopped time makes the effect visible: a delivered reward sets the scale back to 1, a
    // refused one leaves it at 0.
    h.rt().time().timeScale = 0.0f;
    r->ManageAllRewards();
    h.seconds(0.5);
    // FakeLevel does not close its panel in Claim2, so it would accept a second claim. Keeping the
    // total at 1 is up to the manager.
    r->ManageAllRewards();  // a repeated notification
    EXPECT_EQ(level.claims2, c.claims2);
    EXPECT_EQ(level.revives, c.revives);
    EXPECT_EQ(h.rt().time().timeScale, c.claims2 + c.revives > 0 ? 1.0f : 0.0f);
    // The level is destroyed at the end of this pass, before the harness, so the registration must
    // not outlive it.
    game::clearLevelRewardTarget(&level);
  }
}

// The first reward finds no level and is dropped. The second follows with no time in between, so
// it would be lost if the dropped one had started the guard against repeats. The request is noted
// again because the first note was made with no level registered.
TEST(RewardDispatch, ARewardWithNoLevelLeavesTheGuardOpen) {
  Harness h(adkit::kQuietScene);
  auto* r = game::RewardManager::Instance();
  h.frames(1);
  r->RewardType = game::RewardManager::kClaim2;
  r->noteRewardedRequest();
  r->ManageAllRewards();
  FakeLevel level;
  game::setLevelRewardTarget(&level);
  r->noteRewardedRequest();
  r->ManageAllRewards();
  EXPECT_EQ(level.claims2, 1);
  game::clearLevelRewardTarget(&level);
}

// Both calls are made before the main thread runs another frame, and together they count one ad.
TEST(RewardDispatch, ANotificationFromAnotherThreadIsAppliedOnTheMainThreadOnce) {
  Harness h(adkit::kQuietScene);
  auto* r = game::RewardManager::Instance();
  h.frames(1);
  r->is3000 = 1;
  r->RewardType = 1;
  std::thread other([r] {
    r->ManageAllRewards();
    r->ManageAllRewards();
  });
  // Joining first means both notifications are in before the counter is read. It must still be 0,
  // since the work waits for the next frame of the main thread.
  other.join();
  EXPECT_EQ(h.prefs().get(keys::AdsIncrement2000), 0) << "nothing touched off the main thread";
  h.frames(1);
  EXPECT_EQ(h.prefs().get(keys::AdsIncrement2000), 1);
}
