// A banner along the top of the screen on a finished level: the result panel,
// its badge and the totals bar make room under the banner's strip while it
// shows and take the whole screen back when it goes; a banner elsewhere moves
// nothing.
#include <iterator>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/sdk/ads/AdScreens.h"
#include "engine/sdk/ads/AdSdks.h"
#include "engine/ui/UiTree.h"
#include "engine/world/RenderWorld.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"

using engine::ads::BannerPosition;

namespace {

// The first five sit along the top, where the banner's strip is; the buttons sit at the bottom.
constexpr int kAlongTheTop = 5;
const char* kReadable[] = {
    "completePanelBadge", "completePanelTitle", "totalCoinsShow", "totalScorShow", "StarText", "Next", "Home"};

// The result panel breathes a little on its own; a banner's strip is far more than that.
constexpr float kPulse = 0.015f;

// Where each object sits on screen, as fractions of the screen (y up), drawn objects only.
std::map<std::string, engine::Rect> placed(testkit::Harness& h) {
  std::map<std::string, engine::Rect> out;
  for (engine::Canvas* c : engine::drawOrderCanvases(*h.rt().service<engine::RenderWorld>())) {
    c->fitTo({1280, 720});
    engine::walkCanvas(*c, [&](const engine::UiNode& n) {
      const glm::vec2 s = c->layoutSize;
      out[n.object->name()] = {n.rect.x / s.x, n.rect.y / s.y, n.rect.w / s.x, n.rect.h / s.y};
      return true;
    });
  }
  return out;
}

bool overlaps(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

TEST(BannerClearance, TheFinishedLevelStaysReadableUnderATopBannerOnly) {
  struct Case {
    BannerPosition at;
    bool top;
  };
  for (const Case& c : {Case{BannerPosition::Top, true}, Case{BannerPosition::TopLeft, true},
                        Case{BannerPosition::TopRight, true}, Case{BannerPosition::Bottom, false}}) {
    SCOPED_TRACE("banner position " + std::to_string(int(c.at)));
    testkit::HarnessOptions o;
    o.ads = "off";
    o.startScene = "LevelsScene";
    o.seed = [](game::Prefs p) { p.set(game::keys::TutStates, 16); };
    testkit::Harness h(o);
    h.frames(3);
    // The result as the player finally sees it: the panel with its next-step buttons, the totals above it.
    for (const char* name : {"completePanel", "onClaimActiveButtons", "upperBar"}) h.findAny(name)->setActive(true);
    h.findAny("hideClaimButton")->setActive(false);
    h.frames(1);
    const auto before = placed(h);

    auto& screens = *h.rt().service<engine::ads::AdSdks>()->screens();
    screens.placeBanner(77, "brisa", engine::ads::AdFormat::Banner, c.at);
    screens.setBannerShown(77, true);
    h.frames(1);
    auto now = placed(h);
    const engine::Rect banner = now.at("AdBanner77");
    for (int i = 0; i < int(std::size(kReadable)); ++i) {
      const char* name = kReadable[i];
      SCOPED_TRACE(name);
      ASSERT_TRUE(now.count(name));
      const engine::Rect& r = now.at(name);
      EXPECT_FALSE(overlaps(r, banner)) << "the banner covers it";
      EXPECT_GE(r.y, -1e-4f) << "pushed off the bottom";
      if (c.top && i < kAlongTheTop) {
        EXPECT_LT(r.y, before.at(name).y - 0.05f) << "made room under the strip";
      } else if (!c.top) {
        EXPECT_NEAR(r.y, before.at(name).y, kPulse) << "a bottom banner moves nothing";
      }
    }
    EXPECT_TRUE(h.unreachable("Next").empty()) << h.unreachable("Next");

    screens.setBannerShown(77, false);
    h.frames(1);
    now = placed(h);
    for (const char* name : kReadable) {
      EXPECT_NEAR(now.at(name).y, before.at(name).y, kPulse) << name << " takes its place back";
      EXPECT_NEAR(now.at(name).w, before.at(name).w, kPulse) << name << " takes its size back";
    }
  }
}

TEST(BannerClearance, FreeDrivesPauseAndCountdownStayClearOfATopBanner) {
  testkit::HarnessOptions o;
  o.ads = "off";
  o.startScene = "FreeMode";
  o.seed = [](game::Prefs p) { p.set(game::keys::TutStates, 16); };
  testkit::Harness h(o);
  h.frames(3);
  h.findAny("pausPanel")->setActive(true);
  h.frames(1);
  auto& screens = *h.rt().service<engine::ads::AdSdks>()->screens();
  screens.placeBanner(78, "brisa", engine::ads::AdFormat::Banner, BannerPosition::Top);
  screens.setBannerShown(78, true);
  h.frames(1);
  const auto now = placed(h);
  const engine::Rect banner = now.at("AdBanner78");
  for (const char* name : {"TimerBar", "pausPanel", "Resume", "Restart", "Home"}) {
    ASSERT_TRUE(now.count(name)) << name;
    EXPECT_FALSE(overlaps(now.at(name), banner)) << name << ": the banner covers it";
  }
  EXPECT_TRUE(h.unreachable("Resume").empty()) << h.unreachable("Resume");
}

// A banner shown while a full-screen ad is up is drawn under it, wherever it sits.
TEST(BannerClearance, NoBannerIsDrawnOverAFullScreenAd) {
  for (BannerPosition at : {BannerPosition::Top, BannerPosition::Bottom}) {
    testkit::Harness h(testkit::HarnessOptions{"LevelSelction", {}, {}, {}, "off"});
    h.frames(2);
    auto& screens = *h.rt().service<engine::ads::AdSdks>()->screens();
    screens.placeBanner(80, "brisa", engine::ads::AdFormat::Banner, at);  // before the ad, and shown after it
    engine::ads::AdScreens::FullScreen ad;
    ASSERT_TRUE(screens.open(ad));
    screens.setBannerShown(80, true);
    screens.placeBanner(81, "corvin", engine::ads::AdFormat::Banner, at);  // placed while the ad is up
    screens.setBannerShown(81, true);
    h.frames(1);
    std::vector<std::string> order;
    for (engine::Canvas* c : engine::drawOrderCanvases(*h.rt().service<engine::RenderWorld>()))
      engine::walkCanvas(*c, [&](const engine::UiNode& n) {
        const std::string& name = n.object->name();
        if (name == "AdBanner80" || name == "AdBanner81" || name == "AdInterstitial") order.push_back(name);
        return true;
      });
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order.back(), "AdInterstitial") << "drawn last, over both banners";
  }
}
