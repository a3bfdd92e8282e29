// The facade's sequences: the rewarded wait behind the loading overlay (its
// 7 s close button and 8 s end in real time), the networks tried in order,
// rewards paid only for a watched ad, and the store target without ads.
#include <gtest/gtest.h>

#include "game/rewards/RewardManager.h"
#include "game/state/Keys.h"
#include "tests/game/ads/AdKit.h"

using adkit::Answer;
using engine::ads::AdFormat;
using testkit::Harness;
using testkit::HarnessOptions;
namespace keys = game::keys;

namespace {

bool active(Harness& h, const char* name) { return h.active(name); }

// Arms free-coin offer 1 and runs rewarded sequence 0, as its watch-ad button does.
void watchForOffer1() {
  auto* r = game::RewardManager::Instance();
  // Both fields are set before the sequence starts. The test where the wait runs out checks that
  // they still hold 1 afterwards, so an ad that never came must not disarm the offer.
  r->is3000 = 1;
  r->RewardType = 1;
  Tessiro::AdManager::Instance()->ExecuteSequence_Rewarded(0);
}

}  // namespace

// Runs the same sequence with and without an ad already held. BRISA fills after 2 s and the other
// networks never answer, so both passes must show the ad about 2 s after the call. If the sequence
// took the older ad, the second pass would measure a delay near 0.
TEST(RewardedSequence, OverlayWaitsForTheFreshLoadThenShowsTheAd) {
  for (bool preloaded : {false, true}) {
    SCOPED_TRACE(preloaded ? "an ad loaded before the sequence" : "nothing loaded before");
    Harness h(HarnessOptions{adkit::kQuietScene, {}, {}}, adkit::local([](adkit::LocalNetworkConfig& c) {
                // The delay measured at the end of the test is this same 2 s.
                c.latency[AdFormat::RewardedInterstitial] = 2.0;
                adkit::answers(c, {c.name == "brisa" ? Answer::Fill : Answer::Never});
              }));
    auto& ads = adkit::startedManager(h);
    h.seconds(1.0);
    if (preloaded) {
      ads.brisaHandler->RequestNewRewardedAd();
      // Longer than the 2 s latency, so the early load has been answered before the sequence
      // starts. The assertion after it keeps this pass from silently repeating the first one.
      h.seconds(3.0);
      ASSERT_TRUE(ads.brisaHandler->IsAnyRewardedAdReady);
    }
    const double t0 = h.rt().time().unscaledTime;
    watchForOffer1();
    EXPECT_TRUE(active(h, "adLoadingCanvas"));
    EXPECT_FALSE(active(h, "closeButton"));
    const double shown = adkit::runUntil(
        h, [&] { return h.findAny("AdRewarded") != nullptr; }, 5);
    ASSERT_GT(shown, 0);
    EXPECT_NEAR(shown - t0, 2.0, 0.1) << "the reload, not an older ad, ends the wait";
    EXPECT_FALSE(active(h, "adLoadingCanvas"));
  }
}

TEST(RewardedSequence, NothingLoadingShowsCloseAfterSevenSecondsAndEndsAtEight) {
  // No network ever answers, so nothing but the overlay's own timers can move this test on.
  Harness h(HarnessOptions{adkit::kQuietScene, {}, {}},
            adkit::local([](adkit::LocalNetworkConfig& c) { adkit::answers(c, {Answer::Never}); }));
  auto& ads = adkit::startedManager(h);
  int notAvailable = 0;
  Tessiro::AdManager::OnRewardedAdNotAvailable.push_back([&] { ++notAvailable; });
  h.seconds(1.0);
  const double t0 = h.rt().time().unscaledTime;
  // With the scale at 0, scaled time stands still, and a wait counted in it would never reach 7 s.
  h.rt().time().timeScale = 0.0f;  // a paused level: the wait counts real time
  watchForOffer1();
  const double close = adkit::runUntil(
      h, [&] { return active(h, "closeButton"); }, 10);
  // The margin is one and a half frames at 60 a second, 0.025 s, so the button must come between
  // 6.975 s and 7.025 s after the call.
  EXPECT_NEAR(close - t0, 7.0, 1.5 / 60) << "the first frame past 7 s";
  EXPECT_TRUE(active(h, "adLoadingCanvas"));
  // Starts at about 7 s, so 3 s is ample for the one second that is left.
  const double end = adkit::runUntil(
      h, [&] { return !active(h, "adLoadingCanvas"); }, 3);
  EXPECT_NEAR(end - t0, 8.0, 1.5 / 60);
  EXPECT_FALSE(active(h, "closeButton"));
  // A few more frames let a repeated notice show itself, as the count must be exactly 1.
  h.frames(4);
  EXPECT_EQ(notAvailable, 1);
  EXPECT_EQ(ads.rewardedRunning(), 0);
  EXPECT_EQ(h.findAny("AdRewarded"), nullptr);
  EXPECT_EQ(game::RewardManager::Instance()->RewardType, 1) << "the screen keeps its armed type";
  EXPECT_EQ(game::RewardManager::Instance()->is3000, 1);
}

TEST(RewardedSequence, OverlayCloseButtonGivesTheScreenBackWhileTheSequenceGoesOn) {
  Harness h(HarnessOptions{adkit::kQuietScene, {}, {}},
            adkit::local([](adkit::LocalNetworkConfig& c) { adkit::answers(c, {Answer::Never}); }));
  auto& ads = adkit::startedManager(h);
  watchForOffer1();
  // 7.2 s lies between the button's arrival at 7 s and the end at 8 s. The press hides the overlay
  // while the sequence still counts as running, and one more second brings the total to 8.2 s,
  // past its end.
  h.seconds(7.2);
  h.press("closeButton");
  EXPECT_FALSE(active(h, "adLoadingCanvas"));
  EXPECT_EQ(ads.rewardedRunning(), 1);
  h.seconds(1.0);
  EXPECT_EQ(ads.rewardedRunning(), 0);
}

TEST(RewardedSequence, OnlyAWatchedAdPays) {
  struct Case {
    const char* name;
    Answer brisa, corvin;
    bool skip;
    // The value AdsIncrement2000 must hold at the end: 1 when the offer was counted, 0 when it was
    // not.
    int counted;
  };
  // A sequence is BRISA then CORVIN; the second network is reached only when the first has nothing.
  for (const Case& c : {Case{"first network, watched", Answer::Fill, Answer::Fill, false, 1},
                        Case{"first network, skipped", Answer::Fill, Answer::Fill, true, 0},
                        Case{"second network, completed", Answer::NoFill, Answer::Fill, false, 1},
                        Case{"second network, skipped", Answer::NoFill, Answer::Fill, true, 0}}) {
    SCOPED_TRACE(c.name);
    Harness h(HarnessOptions{adkit::kQuietScene, {}, {}}, adkit::local([&](adkit::LocalNetworkConfig& n) {
                adkit::answers(n, {n.name == "brisa" ? c.brisa : c.corvin});
              }));
    adkit::startedManager(h);
    h.seconds(1.0);
    watchForOffer1();
    // The limit is generous because the second network's ad comes only after the first has
    // answered that it has none.
    ASSERT_GT(adkit::runUntil(
                  h, [&] { return h.findAny("AdRewarded") != nullptr; }, 10),
              0);
    if (c.skip) {
      h.seconds(3.0);
      h.press("AdSkip");
    }
    // Long enough for an unskipped video to run out and close. In the skipped rows the same wait
    // gives a wrongly counted reward time to appear.
    h.seconds(16.0);
    EXPECT_EQ(h.findAny("AdRewarded"), nullptr) << "a finished video closes itself";
    EXPECT_EQ(h.prefs().get(keys::AdsIncrement2000), c.counted);
  }
}

TEST(InterstitialSequence, StopsAtTheFirstNetworkThatShows) {
  struct Case {
    const char* name;
    bool brisaFills;
    int brisaShows, corvinShows;
  };
  // CORVIN keeps its default in both rows, so only BRISA's answer decides which network shows. The
  // 0 in the first row proves that the sequence stops after one success.
  for (const Case& c : {Case{"first shows", true, 1, 0}, Case{"first has none", false, 0, 1}}) {
    SCOPED_TRACE(c.name);
    testkit::FakeAds fakes;
    fakes.brisa->fill = c.brisaFills;
    Harness h(HarnessOptions{adkit::kQuietScene, {}, {}}, [&](app::GameApp& a) { fakes.install(a); });
    auto& ads = adkit::startedManager(h);
    ads.RequestInterstitial();
    h.frames(3);
    ads.ExecuteSequence_Interstitial(0);
    EXPECT_EQ(fakes.interstitialsShown(), 0) << "shown at the end of the frame, not inside the call";
    h.frames(6);
    EXPECT_EQ(fakes.brisa->showCount(AdFormat::Interstitial), c.brisaShows);
    EXPECT_EQ(fakes.corvin->showCount(AdFormat::Interstitial), c.corvinShows);
  }
}

TEST(InterstitialSequence, ShowRightBeforeAPreloadStillShowsTheHeldAd) {
  // The screens call ExecuteSequence_Interstitial(0) and then RequestInterstitial() in one go.
  testkit::FakeAds fakes;
  // With CORVIN empty, the one ad that can be shown is the one BRISA holds from the first request.
  fakes.corvin->fill = false;
  Harness h(HarnessOptions{adkit::kQuietScene, {}, {}}, [&](app::GameApp& a) { fakes.install(a); });
  auto& ads = adkit::startedManager(h);
  ads.RequestInterstitial();
  h.frames(3);
  ads.ExecuteSequence_Interstitial(0);
  // The show waits for the end of the frame, so this request runs before it. If the request
  // dropped the held ad, the count below would be 0.
  ads.RequestInterstitial();
  h.frames(6);
  EXPECT_EQ(fakes.brisa->showCount(AdFormat::Interstitial), 1);
}

TEST(AdStoreTarget, AmazonHasNoBannersOrInterstitialsButStillWaitsForRewarded) {
  testkit::FakeAds fakes;
  Harness h(HarnessOptions{adkit::kQuietScene, {}, {}}, [&](app::GameApp& a) { fakes.install(a); });
  auto& ads = adkit::startedManager(h);
  ads.settings.pmTargetPlatform = Tessiro::TargetPlatform::AMAZON;
  // Start-up may already have loaded something, so the checks compare with this count and not with
  // zero.
  const std::size_t loadsBefore = fakes.brisa->loads.size() + fakes.corvin->loads.size();
  ads.ShowBanner();
  ads.ShowBanner02();
  ads.ShowBrisaBannerRectangle();
  ads.RequestInterstitial();
  ads.ExecuteSequence_Interstitial(0);
  h.frames(5);
  EXPECT_EQ(fakes.brisa->loads.size() + fakes.corvin->loads.size(), loadsBefore);
  EXPECT_EQ(fakes.interstitialsShown(), 0);
  const double t0 = h.rt().time().unscaledTime;
  // Unlike the calls above, this one still raises the overlay. No load goes out, so the wait lasts
  // its full 8 s and the load count stays as it was.
  ads.ExecuteSequence_Rewarded(0);
  const double end = adkit::runUntil(
      h, [&] { return !h.active("adLoadingCanvas"); }, 10);
  EXPECT_NEAR(end - t0, 8.0, 2.0 / 60) << "the wait runs out: nothing was asked to load";
  EXPECT_EQ(fakes.brisa->loads.size() + fakes.corvin->loads.size(), loadsBefore);
}
