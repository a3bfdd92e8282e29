// The auxiliary network's wrapper: with the settings turning it on, its
// splash ad shows at start and closes itself, one ad is preloaded, and the
// offer wall opens when asked and closes with its button.
#include <gtest/gtest.h>

#include "game/ads/LumoADS.h"
#include "tests/game/ads/AdKit.h"

TEST(LumoADS, SplashAtStartPreloadAndOfferWall) {
  testkit::Harness h(testkit::HarnessOptions{},
                     [](app::GameApp& a) { a.runtime().service<Tessiro::AdConfig>()->auxiliaryEnabled = true; });
  const double shown = adkit::runUntil(
      h, [&] { return h.active("AdSplash"); }, 3);
  ASSERT_GT(shown, 0);
  Tessiro::LumoADS* lumo = Tessiro::LumoADS::Instance();
  ASSERT_NE(lumo, nullptr);
  EXPECT_GT(adkit::runUntil(
                h, [&] { return !h.active("AdSplash"); }, 4) -
                shown,
            2.9)
      << "closes itself after 3 s";
  EXPECT_NE(lumo->preloaded(), 0);
  lumo->ShowOfferwall();
  ASSERT_GT(adkit::runUntil(
                h, [&] { return h.active("AdOfferWall"); }, 3),
            0);
  h.press("AdClose");
  h.frames(1);
  EXPECT_FALSE(h.active("AdOfferWall"));
}

TEST(LumoADS, OffByDefault) {
  testkit::Harness h;
  h.seconds(2);
  EXPECT_EQ(Tessiro::LumoADS::Instance(), nullptr);
  EXPECT_FALSE(h.active("AdSplash"));
}
