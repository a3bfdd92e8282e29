// The time-driven bars and the overlay panel rule.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "game/ads/AdManager.h"
#include "game/flow/LoadingBar.h"
#include "game/flow/LoadingScript.h"
#include "game/flow/Loading_Garage.h"
#include "game/ui/UiKit.h"
#include "tests/support/FakeAdNetwork.h"
#include "tests/support/Harness.h"

using namespace game;

// Checks the two helpers by themselves: percentText turns a fill of 0 to 1 into a label, and
// advanceFill adds the growth for a given number of seconds and stops at a full bar.
TEST(LoadingBar, PercentTextRoundsHalvesToEvenAndNeverPassesHundred) {
  struct Case {
    float fill;
    const char* text;
  };
  // 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true ties: the even neighbour is 12
  // for the first and 38 for the second. Plain rounding up would give 13%.
  for (const Case& c :
       {Case{0.37f, "37%"}, Case{0.125f, "12%"}, Case{0.375f, "38%"}, Case{0.0f, "0%"}, Case{1.0f, "100%"}})
    EXPECT_EQ(percentText(c.fill), c.text) << c.fill;
  // A bar gains about a tenth per second, so 0.95 and one more second would make 1.05 without the
  // cap.
  EXPECT_FLOAT_EQ(advanceFill(0.95f, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(advanceFill(0.0f, 10.0f), 1.0f);
  EXPECT_FLOAT_EQ(advanceFill(0.5f, 0.0f), 0.5f) << "time scale 0 holds the bar";
}

namespace {
// Entry i of the three vectors belongs to panel i. The pointers refer to objects of the runtime,
// so an Overlay must not be used after its runtime is gone.
struct Overlay {
  LoadingScript* script;
  std::vector<engine::GameObject*> panels;
  std::vector<engine::Image*> bars;
  std::vector<engine::Text*> texts;
};

Overlay buildOverlay(engine::Runtime& rt) {
  auto& c = ui::canvas(rt, "OverlayCanvas");
  auto& root = ui::fill(c, "Overlay");
  // Inactive before the script is added, so the lists can be filled and the index chosen before a
  // test switches the overlay on.
  root.setActive(false);
  Overlay o{&root.addComponent<LoadingScript>(), {}, {}, {}};
  for (int i = 0; i < 4; ++i) {
    auto& p = ui::fill(root, "Panel" + std::to_string(i));
    auto& bar =
        ui::bar(p, "Bar" + std::to_string(i), ui::Center, {0, 0}, {400, 20}, ui::Colors::grey, ui::Colors::accent);
    auto& t = ui::text(p, "Text" + std::to_string(i), "", ui::Center, {0, -40}, {200, 30}, 24);
    o.script->LoadingPanels.push_back(p.handle());
    o.script->slider.push_back(engine::handleTo(&bar));
    o.script->ProgressText.push_back(engine::handleTo(&t));
    o.panels.push_back(&p);
    o.bars.push_back(&bar);
    o.texts.push_back(&t);
  }
  return o;
}
}  // namespace

TEST(LoadingScript, OverlayShowsAndAnimatesOnlyThePanelOfTheIndex) {
  testkit::FakeAds fakes;
  testkit::Harness h(testkit::HarnessOptions{"ModeSelection", {}, {}}, [&](app::GameApp& a) { fakes.install(a); });
  auto* ads = Tessiro::AdManager::Instance();
  ads->now = [] { return std::chrono::system_clock::now() + std::chrono::hours(24 * 365 * 100); };  // ads allowed
  h.seconds(1.0);
  ads->ShowBanner();  // the first call only loads; the loaded banner shows itself
  h.frames(3);
  auto bottomBanners = [&] {
    return fakes.brisa->visibleBanners(engine::ads::AdFormat::Banner, engine::ads::BannerPosition::Bottom);
  };
  ASSERT_EQ(bottomBanners(), 1);
  Overlay o = buildOverlay(h.rt());
  // Set before the overlay is switched on, so that panel 2 is the one shown from the start.
  LoadingScript::Loading_Index = 2;
  o.script->gameObject().setActive(true);
  h.seconds(1.0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(o.panels[i]->activeInHierarchy(), i == 2) << i;
    EXPECT_NEAR(o.bars[i]->fillAmount, i == 2 ? 0.1f : 0.0f, 0.005f) << i;
  }
  EXPECT_EQ(o.texts[2]->text, "10%");
  o.script->gameObject().setActive(false);
  // activeSelf, not activeInHierarchy: under an inactive root the latter is false for each panel
  // anyway and would not show that the script switched them off.
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(o.panels[i]->activeSelf());
    EXPECT_EQ(o.bars[i]->fillAmount, 0.0f);
    EXPECT_EQ(o.texts[i]->text, "");
  }
  EXPECT_EQ(bottomBanners(), 1) << "banners stay unless the index is 0";
  // With index 0, one round of on and off takes the banner away.
  LoadingScript::Loading_Index = 0;
  o.script->gameObject().setActive(true);
  o.script->gameObject().setActive(false);
  EXPECT_EQ(bottomBanners(), 0);
}

// The inner block destroys the first app before the second starts. The static index outlives a
// scene change, yet a new app begins at 0 again.
TEST(LoadingScript, IndexKeepsItsValueAcrossScenesButNotAcrossApps) {
  {
    testkit::Harness h("ModeSelection");
    LoadingScript::Loading_Index = 3;
    h.rt().loadScene("Main");
    h.frames(2);
    EXPECT_EQ(LoadingScript::Loading_Index, 3);
  }
  testkit::Harness fresh("ModeSelection");
  EXPECT_EQ(LoadingScript::Loading_Index, 0);
}

TEST(Loading_Garage, RunsFromTwentyTwoToAboutFiftyTwoPercentInThreeSeconds) {
  testkit::Harness h("ModeSelection");
  auto& c = ui::canvas(h.rt(), "GarageCanvas");
  auto& root = ui::fill(c, "GarageLoading");
  root.setActive(false);
  auto& lg = root.addComponent<Loading_Garage>();
  auto& bar = ui::bar(root, "GarageBar", ui::Center, {0, 0}, {400, 20}, ui::Colors::grey, ui::Colors::accent);
  auto& t = ui::text(root, "GaragePct", "", ui::Center, {0, -40}, {200, 30}, 24);
  lg.slider = engine::handleTo(&bar);
  lg.ProgressText = engine::handleTo(&t);
  root.setActive(true);
  // Activation alone sets the start value, before a frame has run; three seconds at 0.1 each then
  // give 0.22 + 0.30 = 0.52.
  EXPECT_FLOAT_EQ(bar.fillAmount, 0.22f);
  h.seconds(3.0);
  EXPECT_NEAR(bar.fillAmount, 0.52f, 0.005f);
  EXPECT_EQ(t.text, "52%");
  // Switching off clears the label and puts the bar back to 0.22, not to empty as in the overlay.
  root.setActive(false);
  EXPECT_EQ(t.text, "");
  EXPECT_FLOAT_EQ(bar.fillAmount, 0.22f);
}
