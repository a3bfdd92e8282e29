// The menus at a desk: the focus ring over the top panel's buttons (Tab,
// Shift+Tab, arrows), Enter presses, Esc is "back" on every kind of panel, and
// the pointer's hover. Keys go in through the Input service, as the window's
// input layer puts them there; every press they make is a touch through the router.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/ui/UiRouter.h"
#include "game/race/GamePlayController.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"

namespace {
using testkit::Harness;
namespace keys = game::keys;

testkit::HarnessOptions menu() {
  testkit::HarnessOptions o{"Main", {}, [](game::Prefs p) { p.set(keys::TutStates, 16); }};
  o.ads = "off";
  return o;
}

void tap(Harness& h, const char* key, bool shift = false) {
  auto* in = h.rt().service<engine::Input>();
  in->beginFrame();
  if (shift) in->setKey("Left Shift", true);
  in->setKey(key, true);
  h.frames(1);
  in->beginFrame();
  in->setKey(key, false);
  in->setKey("Left Shift", false);
  h.frames(1);
}

std::string focused(Harness& h) {
  engine::GameObject* f = h.router().focusedButton();
  return f ? f->name() : "";
}

TEST(MenuKeys, TabWalksTheTopPanelsButtonsInReadingOrderAndEnterPressesTheFocusedOne) {
  Harness h(menu());
  h.seconds(1.0);
  std::vector<std::string> order;
  for (engine::GameObject* o : h.router().pressable()) order.push_back(o->name());
  ASSERT_GE(order.size(), 4u);
  // The top row first (the totals' and the corner buttons), PLAY on the bottom row.
  const auto at = [&](const char* n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
  EXPECT_LT(at("Setting"), at("Play"));
  EXPECT_LT(at("FreeCoins"), at("Setting")) << "left to right along a row";
  EXPECT_LT(at("Play"), std::ptrdiff_t(order.size()));

  tap(h, "Tab");
  EXPECT_EQ(focused(h), order[0]);
  tap(h, "Tab");
  EXPECT_EQ(focused(h), order[1]);
  tap(h, "Tab", true);
  EXPECT_EQ(focused(h), order[0]) << "Shift+Tab goes back";
  tap(h, "Tab", true);
  EXPECT_EQ(focused(h), order.back()) << "and wraps";
  {
    // Shift and Tab down and up again inside one frame (a slow frame, a quick hand) still go back.
    auto* in = h.rt().service<engine::Input>();
    in->beginFrame();
    in->setKey("Left Shift", true);
    in->setKey("Tab", true);
    in->setKey("Tab", false);
    in->setKey("Left Shift", false);
    h.frames(1);
    EXPECT_EQ(focused(h), order[order.size() - 2]);
    tap(h, "Tab");
  }

  while (focused(h) != "Setting") tap(h, "Tab");
  tap(h, "Return");
  ASSERT_TRUE(h.active("SettingPanel"));
  // Only the settings panel's buttons can be reached now: the ring stays inside it.
  std::vector<std::string> inPanel;
  for (int i = 0; i < 6; ++i) {
    tap(h, "Tab");
    inPanel.push_back(focused(h));
  }
  for (const std::string& n : inPanel)
    EXPECT_TRUE(n == "QualityDown" || n == "QualityUp" || n == "DisplayOpen" || n == "Controls" || n == "SettingExit")
        << n;
  while (focused(h) != "QualityDown") tap(h, "Tab");
  tap(h, "Right");
  EXPECT_EQ(focused(h), "QualityUp") << "the arrows go to the nearest button that way";
  tap(h, "Down");
  EXPECT_EQ(focused(h), "DisplayOpen");
  tap(h, "Down");
  EXPECT_EQ(focused(h), "SettingExit");
  tap(h, "Space");
  EXPECT_FALSE(h.active("SettingPanel")) << "Space presses too, off the road";
  EXPECT_EQ(focused(h), "") << "the ring leaves a button that went away";
}

TEST(MenuKeys, TheFirstKeyOnANewPanelShowsTheRingOnItsMainButtonAndPressesNothing) {
  // Each key a player might try first on a screen no key has touched yet.
  for (const char* first : {"Return", "Space", "Down", "Right"}) {
    SCOPED_TRACE(first);
    Harness h(menu());
    h.seconds(1.0);
    tap(h, first);
    EXPECT_EQ(focused(h), "Play") << "the main view's biggest button";
    EXPECT_FALSE(h.active("simpleExit")) << "the first key presses nothing";
    tap(h, "Return");
    h.seconds(0.5);
    ASSERT_TRUE(h.active("simpleExit")) << "the second one presses PLAY";
    EXPECT_EQ(focused(h), "");
    tap(h, first);
    EXPECT_EQ(focused(h), "nextbtn") << "the garage's drive button, not its back button";
  }
  // Tab keeps reading order from the top.
  Harness h(menu());
  h.seconds(1.0);
  tap(h, "Tab");
  EXPECT_EQ(focused(h), h.router().pressable().front()->name());
}

TEST(MenuKeys, EscapeIsBackOnEveryKindOfPanel) {
  struct Case {
    const char* what;
    std::function<void(Harness&)> open;
    const char* panel;  // shown after open, hidden after Esc (or the reverse when opened by Esc)
    bool escOpens;
  };
  const Case cases[] = {
      {"settings", [](Harness& h) { h.press("Setting"); }, "SettingPanel", false},
      {"the exit question", [](Harness& h) { h.press("Exit"); }, "ExitPanel", false},
      {"free coins", [](Harness& h) { h.press("FreeCoins"); }, "Back", false},
      {"the garage", [](Harness& h) { h.press("Play"); }, "simpleExit", false},
      {"the main view asks to leave", [](Harness&) {}, "ExitPanel", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h(menu());
    h.seconds(1.0);
    c.open(h);
    h.seconds(0.2);
    EXPECT_EQ(h.active(c.panel), !c.escOpens);
    tap(h, "Escape");
    h.seconds(0.2);
    EXPECT_EQ(h.active(c.panel), c.escOpens);
  }
}

TEST(MenuKeys, EscapePausesALevelAndResumesIt) {
  testkit::HarnessOptions o{"LevelsScene", {}, [](game::Prefs p) { p.set(keys::TutStates, 16); }};
  o.ads = "off";
  Harness h(o);
  h.seconds(3.5);
  tap(h, "Escape");
  h.seconds(3.1);
  ASSERT_TRUE(h.active("pausPanel"));
  EXPECT_EQ(h.rt().time().timeScale, 0.0f);
  tap(h, "Tab");
  EXPECT_NE(focused(h), "") << "the pause panel's buttons take the ring";
  tap(h, "Escape");
  EXPECT_FALSE(h.active("pausPanel"));
  EXPECT_EQ(h.rt().time().timeScale, 1.0f);
  // On the road the arrows drive: they do not wake the ring.
  tap(h, "Up");
  EXPECT_EQ(focused(h), "");
}

TEST(MenuKeys, HoverLightsWhatAClickWouldPressAndNothingElse) {
  Harness h(menu());
  h.seconds(1.0);
  engine::UiRouter& r = h.router();
  engine::GameObject* play = h.find("Play");
  ASSERT_NE(play, nullptr);
  r.pointerAt(*r.centreOf(*play));
  h.frames(1);
  EXPECT_TRUE(r.pointerOverPressable());
  EXPECT_TRUE(play->getComponent<engine::Button>()->highlighted);
  r.pointerAt(glm::vec2(r.screen().x * 0.5f, r.screen().y * 0.62f));  // the turntable, no button
  h.frames(1);
  EXPECT_FALSE(play->getComponent<engine::Button>()->highlighted);
  h.press("Setting");
  r.pointerAt(*r.centreOf(*play));
  h.frames(1);
  EXPECT_FALSE(r.pointerOverPressable()) << "a button under the open settings panel is not pressable";
}

}  // namespace

TEST(MenuKeys, TheWelcomeCardKeepsTheRingAndEscapeUntilItIsAnswered) {
  testkit::HarnessOptions o{"Main", {}, {}};
  o.ads = "off";
  Harness h(o);
  h.seconds(1.0);
  ASSERT_TRUE(h.active("TutHint0")) << "a new player is welcomed";
  // The gear and PLAY lie outside the card, where no shade covers them: the ring stays on the card.
  for (int i = 0; i < 3; ++i) {
    tap(h, "Tab");
    EXPECT_EQ(focused(h), "TutOk0");
  }
  tap(h, "Escape");
  h.seconds(0.2);
  EXPECT_FALSE(h.active("TutHint0")) << "Esc answers it";
  EXPECT_FALSE(h.active("ExitPanel")) << "and does nothing else";
}
