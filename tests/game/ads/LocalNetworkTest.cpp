// Our local ad network as an SDK: callbacks on its own thread at the moment
// the app's clock says, each scripted answer, and the full-screen ads it draws
// (close button after a few seconds, skip, app-open continue) with the game's
// sound paused only while one is up.
#include <gtest/gtest.h>

#include <thread>

#include "engine/audio/AudioDevice.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/sdk/ads/AdScreens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRouter.h"
#include "tests/game/ads/AdKit.h"

using engine::ads::AdFormat;
using engine::ads::Answer;
using engine::ads::LocalAdNetwork;
using engine::ads::LocalNetworkConfig;

namespace {
// The durations are far apart so that the moment of an answer tells which kind it was: 1 s for a
// normal one, 3 s for a timeout, 20 s for a late fill. Start-up adds 0.5 s before any of them.
LocalNetworkConfig config(std::vector<Answer> script) {
  LocalNetworkConfig c;
  c.name = "brisa";
  c.script = std::move(script);
  c.initSeconds = 0.5;
  c.defaultLatency = 1.0;
  c.timeoutSeconds = 3.0;
  c.lateSeconds = 20.0;
  return c;
}
}  // namespace

// Drives the network by hand with a made-up clock, one answer per row, and checks when the
// callback comes, on which thread and with what result.
TEST(LocalAdNetwork, AnswersOnItsOwnThreadWhenTheClockSays) {
  struct Case {
    Answer answer;
    double at;  // seconds after the load; < 0: never
    bool loaded;
    int code;
  };
  for (const Case& c :
       {Case{Answer::Fill, 1.0, true, 0}, Case{Answer::NoFill, 1.0, false, 3}, Case{Answer::Error, 1.0, false, 0},
        Case{Answer::Timeout, 3.0, false, 2}, Case{Answer::Late, 20.0, true, 0}, Case{Answer::Never, -1, false, 0}}) {
    SCOPED_TRACE(int(c.answer));
    auto net = std::make_shared<LocalAdNetwork>(config({c.answer}), nullptr, nullptr);
    net->initialize("app", [](bool, std::string) {});
    const auto main = std::this_thread::get_id();
    std::thread::id answeredOn;
    // Stays at -1 until the callback runs, which is how the row that is never answered is
    // recognised.
    double answeredAt = -1;
    engine::ads::LoadResult result;
    double now = 0;
    // A load during start-up is held until the SDK is ready, then takes its latency.
    net->load({"unit", AdFormat::Interstitial}, [&](const engine::ads::LoadResult& r) {
      answeredOn = std::this_thread::get_id();
      answeredAt = now;
      result = r;
    });
    // Steps of 0.05 s up to 25 s, past the latest answer expected, the late fill at 0.5 + 20 =
    // 20.5 s.
    for (; now < 25; now += 0.05) net->pump(now);
    if (c.at < 0) {
      EXPECT_LT(answeredAt, 0);
      continue;
    }
    // The 0.5 s is the start-up time that the held load waits out first, so a timeout is due at
    // 0.5 + 3 = 3.5 s. The margin is one pump step and a little for rounding.
    EXPECT_NEAR(answeredAt, 0.5 + c.at, 0.051);
    EXPECT_NE(answeredOn, main);
    EXPECT_EQ(result.loaded, c.loaded);
    // The handle must agree with the result: a failed load leaves nothing that counts as loaded.
    EXPECT_EQ(net->isLoaded(result.ad), c.loaded);
    if (!c.loaded) {
      EXPECT_EQ(result.error.code, c.code);
    }
  }
}

TEST(LocalAdNetwork, LoadsBeforeInitialisationAndEmptyUnitsFail) {
  auto net = std::make_shared<LocalAdNetwork>(config({Answer::Fill}), nullptr, nullptr);
  std::vector<engine::ads::LoadResult> results;
  // Comes before initialize, so it fails for good and is not held until start-up ends, unlike a
  // load made after the call.
  net->load({"unit", AdFormat::Rewarded}, [&](const engine::ads::LoadResult& r) { results.push_back(r); });
  net->initialize("app", [](bool, std::string) {});
  net->load({"", AdFormat::Rewarded}, [&](const engine::ads::LoadResult& r) { results.push_back(r); });
  // 3 s covers the 0.5 s start-up and the 1 s latency, so both callbacks have run by the size
  // check.
  for (double now = 0; now < 3; now += 0.1) net->pump(now);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_FALSE(results[0].loaded);
  EXPECT_NE(results[0].error.message.find("not initialised"), std::string::npos);
  EXPECT_FALSE(results[1].loaded);
  EXPECT_NE(results[1].error.message.find("Invalid ad unit id"), std::string::npos);
}

TEST(AdScreens, FullScreenAdsCloseAsTheirKindAllowsAndPauseSoundMeanwhile) {
  struct Case {
    AdFormat format;
    const char* root;
    const char* control;
    // Seconds until the control appears. With 0 it is there from the first frame, which the check
    // after opening relies on.
    double controlAfter;
    engine::ads::ShowState state;
  };
  for (const Case& c :
       {Case{AdFormat::Interstitial, "AdInterstitial", "AdClose", 5.0, engine::ads::ShowState::Completed},
        Case{AdFormat::AppOpen, "AdAppOpen", "AdContinue", 1.0, engine::ads::ShowState::Completed},
        Case{AdFormat::Rewarded, "AdRewarded", "AdSkip", 0.0, engine::ads::ShowState::Skipped}}) {
    SCOPED_TRACE(c.root);
    // Runs each kind with the sound playing and with it already paused. Closing the ad must bring
    // back the earlier state, so simply unpausing would fail the second pass.
    for (bool gamePaused : {false, true}) {
      testkit::Harness h(adkit::kQuietScene);
      auto* audio = h.rt().service<engine::AudioDevice>();
      audio->setPaused(gamePaused);
      auto screens = std::make_shared<engine::ads::AdScreens>(h.rt());
      // Empty until the ad reports its end, so the comparison below also fails if the callback
      // never comes.
      std::optional<engine::ads::ShowState> ended;
      ASSERT_TRUE(
          screens->open({c.format, "brisa", c.controlAfter, 15.0, [&](engine::ads::ShowState s) { ended = s; }}));
      h.frames(1);
      EXPECT_TRUE(h.active("AdMark")) << "marked as an ad";
      EXPECT_TRUE(audio->paused());
      EXPECT_EQ(h.active(c.control), c.controlAfter == 0.0);
      h.seconds(c.controlAfter + 0.05);
      ASSERT_TRUE(h.active(c.control));
      h.press(c.control);
      h.frames(1);
      EXPECT_EQ(ended, c.state);
      EXPECT_EQ(h.findAny(c.root), nullptr);
      EXPECT_EQ(audio->paused(), gamePaused) << "the game's own pause is kept";
    }
  }
}

TEST(AdScreens, ARewardedVideoEndsItselfAsWatchedAndSurvivesASceneChange) {
  testkit::Harness h(adkit::kQuietScene);
  auto screens = std::make_shared<engine::ads::AdScreens>(h.rt());
  std::optional<engine::ads::ShowState> ended;
  // The video lasts 15 s. Nothing presses its skip control, so it has to end by itself and report
  // Completed.
  ASSERT_TRUE(screens->open({AdFormat::Rewarded, "corvin", 5.0, 15.0, [&](engine::ads::ShowState s) { ended = s; }}));
  // The ad's countdown must go on in real time while scaled time stands still.
  h.rt().time().timeScale = 0.0f;
  h.seconds(7);
  h.rt().loadScene("Main");
  h.frames(2);
  EXPECT_TRUE(h.active("AdRewarded"));
  // 7 s and two frames have gone, so a little under 8 s of the 15 is left and the text rounds it
  // up. The scene change has not restarted the count.
  EXPECT_EQ(h.text("AdCountdown"), "Reward in 8 s");
  // Brings the total to just over 15 s.
  h.seconds(8.1);
  EXPECT_EQ(ended, engine::ads::ShowState::Completed);
  EXPECT_FALSE(h.active("AdRewarded"));
}

TEST(AdScreens, BannersSitAtTheirPositionAndLetTouchesThrough) {
  testkit::Harness h(adkit::kQuietScene);
  engine::UiRouter router(h.rt());
  auto screens = std::make_shared<engine::ads::AdScreens>(h.rt());
  auto& game = h.rt().createObject("GameCanvas");
  game.addComponent<engine::Canvas>();
  game.addComponent<engine::RectTransform>().stretch();
  // A control that fills the whole screen, so any point under the banner also lies on it.
  auto& under = h.rt().createObject("UnderTheBanner", &game.transform());
  under.addComponent<engine::RectTransform>().stretch();
  under.addComponent<engine::Image>();
  screens->placeBanner(7, "brisa", AdFormat::Banner, engine::ads::BannerPosition::Bottom);
  screens->setBannerShown(7, true);
  h.frames(1);
  ASSERT_NE(screens->banner(7), nullptr);
  EXPECT_TRUE(screens->banner(7)->activeInHierarchy());
  const engine::Rect r = screens->banner(7)->getComponent<engine::RectTransform>()->canvasRect();
  // y counts up from the bottom, so 0 is the lower edge, and 640 is the middle of the 1280 wide
  // screen.
  EXPECT_NEAR(r.y, 0, 0.5) << "flush with the bottom edge";
  EXPECT_NEAR(r.center().x, 640, 0.5);
  // The point is centred just above the bottom edge, where the banner sits. Getting the game's
  // object back shows that the banner does not catch the touch.
  EXPECT_EQ(router.hitTest({640, 30}, {1280, 720}), &under) << "the game's control under the banner gets the touch";
  screens->removeBanner(7);
  // One frame passes between the removal and the lookup.
  h.frames(1);
  EXPECT_EQ(screens->banner(7), nullptr);
}
