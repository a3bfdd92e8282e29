// Esc on a full-screen ad, pressed as a player does (the router's back): it
// closes the ad only where the ad's own flow offers a way out now: the skip of
// a rewarded video or a splash (no reward), an offer wall's close, and the
// close or continue of an interstitial or an app-open card once its countdown
// has let it show. Before that it does nothing, and it never reaches the menu
// under the ad.
#include <gtest/gtest.h>

#include <optional>

#include "engine/input/Input.h"
#include "engine/sdk/ads/AdScreens.h"
#include "engine/sdk/ads/AdSdks.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"

namespace {
void esc(testkit::Harness& h) {
  auto* in = h.rt().service<engine::Input>();
  in->beginFrame();
  in->setKey("Escape", true);
  h.frames(1);
  in->beginFrame();
  in->setKey("Escape", false);
  h.frames(1);
}
}  // namespace

TEST(AdEscape, ClosesAFullScreenAdOnlyWhereItsFlowOffersAWayOut) {
  using engine::ads::AdFormat;
  using engine::ads::ShowState;
  struct Case {
    const char* what;
    AdFormat format;
    const char* object;
    bool closesAtOnce;                      // a way out from the first frame
    std::optional<ShowState> atOnce, late;  // how it ended: by Esc at once, by Esc after the countdown
  };
  const Case cases[] = {
      {"interstitial", AdFormat::Interstitial, "AdInterstitial", false, std::nullopt, ShowState::Completed},
      {"app-open card", AdFormat::AppOpen, "AdAppOpen", false, std::nullopt, ShowState::Completed},
      {"rewarded video", AdFormat::Rewarded, "AdRewarded", true, ShowState::Skipped, ShowState::Skipped},
      {"splash", AdFormat::Splash, "AdSplash", true, ShowState::Skipped, ShowState::Skipped},
      {"offer wall", AdFormat::OfferWall, "AdOfferWall", true, ShowState::Completed, ShowState::Completed},
  };
  for (bool late : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (late ? ", after the countdown" : ", at once"));
      testkit::HarnessOptions o;
      o.startScene = "Main";
      o.ads = "never";  // no ad of the game's own comes in between
      o.seed = [](game::Prefs p) { p.set(game::keys::TutStates, 16); };
      testkit::Harness h(o);
      h.seconds(1.0);
      auto* sdks = h.rt().service<engine::ads::AdSdks>();
      ASSERT_NE(sdks, nullptr);
      std::optional<ShowState> ended;
      engine::ads::AdScreens::FullScreen ad;
      ad.format = c.format;
      ad.network = "Test";
      ad.closeAfter = 2.0;
      ad.video = 30.0;
      ad.finished = [&](ShowState s) { ended = s; };
      ASSERT_TRUE(sdks->screens()->open(ad));
      h.frames(2);
      ASSERT_TRUE(h.active(c.object));
      if (late) h.seconds(ad.closeAfter + 0.5);
      esc(h);
      h.frames(1);
      const bool closes = late ? c.late.has_value() : c.closesAtOnce;
      EXPECT_EQ(h.active(c.object), !closes);
      EXPECT_EQ(ended, late ? c.late : c.atOnce);
      EXPECT_FALSE(h.active("ExitPanel")) << "Esc never reaches the menu under the ad";
    }
}
