// Full-screen ads over the live menus: the app-open card that the splash leaves
// up as the main menu starts under it, and the interstitial that opening the
// garage brings. While the ad is up the sound stays paused and nothing of the
// menu under it takes a press; once it goes, both come back.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioDevice.h"
#include "game/state/Keys.h"
#include "tests/game/ads/AdKit.h"

namespace {

struct Case {
  const char* name;
  const char* startScene;  // empty: the splash
  std::function<void(testkit::Harness&)> bringAd;
  const char* ad;
  const char* close;
  std::vector<const char*> under;  // buttons of the menu under the ad
};

}  // namespace

TEST(AdOverMenus, SoundPausesAndTheMenuTakesNoPressWhileAFullScreenAdIsUp) {
  const Case cases[] = {
      {"app-open card over the main menu",
       "",
       [](testkit::Harness& h) { h.runUntilScene("Main", 10); },
       "AdAppOpen",
       "AdContinue",
       {"Play", "FreeCoins", "Setting"}},
      {"interstitial over the garage",
       "Main",
       [](testkit::Harness& h) {
         h.seconds(3);  // the interstitial loads
         h.press("Play");
       },
       "AdInterstitial",
       "AdClose",
       {"Upgrade"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::HarnessOptions o;
    o.startScene = c.startScene;
    o.ads = "always";
    o.seed = [](game::Prefs p) { p.set(game::keys::TutStates, 16); };
    testkit::Harness h(o);
    auto* audio = h.rt().service<engine::AudioDevice>();
    ASSERT_NE(audio, nullptr);
    c.bringAd(h);
    ASSERT_GT(adkit::runUntil(
                  h, [&] { return h.active(c.ad); }, 3),
              0)
        << "no ad came";
    h.frames(2);
    EXPECT_TRUE(audio->paused()) << "the menu's sound plays under the ad";
    for (const char* b : c.under) {
      EXPECT_NE(h.unreachable(b), "") << b << " takes a press through the ad";
    }
    ASSERT_GT(adkit::runUntil(
                  h, [&] { return h.active(c.close); }, 8),
              0);
    h.press(c.close);
    h.frames(2);
    EXPECT_FALSE(h.active(c.ad));
    EXPECT_FALSE(audio->paused()) << "the sound comes back with the menu";
    for (const char* b : c.under) {
      EXPECT_EQ(h.unreachable(b), "") << b;
    }
  }
}
