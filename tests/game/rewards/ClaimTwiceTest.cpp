// "Claim*2" on a finished level, end to end through the ad manager and our
// local networks: a watched ad doubles the pay once, a skipped or missing ad
// leaves the claim panel open and "Claim" pays once. The level is a stand-in
// with the claim panel's rules.
#include <gtest/gtest.h>

#include "engine/audio/AudioDevice.h"
#include "game/rewards/LevelRewardTarget.h"
#include "game/rewards/RewardManager.h"
#include "game/state/Keys.h"
#include "tests/game/ads/AdKit.h"

using adkit::Answer;
using testkit::Harness;
using testkit::HarnessOptions;
namespace keys = game::keys;

namespace {
struct ClaimLevel : game::LevelRewardTarget {
  explicit ClaimLevel(engine::Runtime& r) : rt(&r) {}
  engine::Runtime* rt;
  int coins = 120;
  bool open = true;
  bool claimPanelOpen() const override { return open; }
  void Claim2() override {
    coins *= 2;
    Claim();
  }
  void ReviveReward() override {}
  void Claim() {  // "Claim": pays the shown reward once and closes the panel
    if (!open) return;
    open = false;
    game::Prefs p = game::prefs(*rt);
    p.set(keys::earn, p.get(keys::earn) + coins);
  }
};
}  // namespace

TEST(ClaimTwice, AWatchedAdPaysTwiceAndAnythingElseLeavesClaimPayingOnce) {
  struct Case {
    const char* name;
    Answer answer;
    bool skip;
    int paid;
  };
  for (const Case& c : {Case{"always fills", Answer::Fill, false, 240}, Case{"skipped", Answer::Fill, true, 120},
                        Case{"no fill", Answer::NoFill, false, 120}, Case{"never answers", Answer::Never, false, 120},
                        Case{"answers too late", Answer::Late, false, 120}}) {
    SCOPED_TRACE(c.name);
    Harness h(HarnessOptions{adkit::kQuietScene, {}, {}},
              adkit::local([&](adkit::LocalNetworkConfig& n) { adkit::answers(n, {c.answer}); }));
    adkit::startedManager(h);
    h.seconds(1);
    ClaimLevel level(h.rt());
    game::setLevelRewardTarget(&level);
    const int before = h.prefs().get(keys::earn);

    h.rt().time().timeScale = 1.0f;  // what "Claim*2" does
    game::RewardManager::Instance()->RewardType = game::RewardManager::kClaim2;
    Tessiro::AdManager::Instance()->ExecuteSequence_Rewarded(0);
    if (c.skip) {
      ASSERT_GT(adkit::runUntil(
                    h, [&] { return h.findAny("AdRewarded") != nullptr; }, 9),
                0);
      h.press("AdSkip");
    }
    h.seconds(40);
    EXPECT_FALSE(h.active("adLoadingCanvas"));
    EXPECT_EQ(h.findAny("AdRewarded"), nullptr);
    EXPECT_EQ(h.rt().service<engine::AudioDevice>()->paused(), false) << "sound back after the ad";
    EXPECT_EQ(level.claimPanelOpen(), c.paid == 120) << "without a watched ad the claim panel stays";
    level.Claim();
    level.Claim();
    EXPECT_EQ(h.prefs().get(keys::earn), before + c.paid);
    game::clearLevelRewardTarget(&level);
  }
}

TEST(ClaimTwice, AnAdFinishingAfterTheLevelUnloadedPaysNobody) {
  Harness h(HarnessOptions{adkit::kQuietScene, {}, {}},
            adkit::local([](adkit::LocalNetworkConfig& n) { adkit::answers(n, {Answer::Fill}); }));
  adkit::startedManager(h);
  h.seconds(1);
  auto level = std::make_unique<ClaimLevel>(h.rt());
  game::setLevelRewardTarget(level.get());
  const int before = h.prefs().get(keys::earn);
  game::RewardManager::Instance()->RewardType = game::RewardManager::kClaim2;
  Tessiro::AdManager::Instance()->ExecuteSequence_Rewarded(0);
  ASSERT_GT(adkit::runUntil(
                h, [&] { return h.findAny("AdRewarded") != nullptr; }, 9),
            0);
  // The player leaves and plays the level again while the video runs.
  game::clearLevelRewardTarget(level.get());
  level = std::make_unique<ClaimLevel>(h.rt());
  game::setLevelRewardTarget(level.get());
  h.seconds(20);
  EXPECT_EQ(level->coins, 120);
  EXPECT_TRUE(level->claimPanelOpen());
  EXPECT_EQ(h.prefs().get(keys::earn), before);
  game::clearLevelRewardTarget(level.get());
}
