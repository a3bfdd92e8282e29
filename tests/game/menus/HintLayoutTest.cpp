// Where the tutorial's hints sit: each one, at the moment the tutorial shows
// it, covers no control, title or panel the player needs then, on a 16:9
// screen and on a wide phone screen; and a panel opened while a hint is up
// lies over the hint.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"

namespace {
using testkit::Harness;
using testkit::HarnessOptions;
namespace keys = game::keys;

bool overlaps(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

engine::Rect rectOf(Harness& h, const std::string& name) {
  engine::GameObject* o = h.find(name);
  if (!o) {
    ADD_FAILURE() << "no active \"" << name << "\"";
    return {};
  }
  return o->getComponent<engine::RectTransform>()->canvasRect();
}

struct Case {
  const char* what;
  const char* scene;
  int state;                         // -1: a first launch, no state stored
  std::vector<std::string> presses;  // after the scene's own hint delay
  const char* hint;
  std::vector<std::string> clear;  // what the hint must leave visible
};

}  // namespace

TEST(HintLayout, EachHintLeavesTheControlsAndTitlesOfItsStepVisible) {
  const std::vector<Case> cases = {
      {"welcome", "Main", -1, {}, "TutHint0", {"Play", "Title", "FreeCoins", "Setting", "Exit", "coinsTextBar"}},
      {"play", "Main", 1, {}, "TutHint1", {"Play", "Title", "TitleTag"}},
      {"upgrade, main view", "Main", 10, {}, "TutHint2", {"Play", "Title", "TitleTag", "FreeCoins", "Setting", "Exit"}},
      {"upgrade, garage", "Main", 10, {"Play"}, "TutHint2", {"Upgrade", "nextbtn", "simpleExit", "Stats0", "CarName0"}},
      {"confirm car", "Main", 2, {"Play"}, "TutHint3", {"nextbtn", "Upgrade", "simpleExit", "Stats0", "CarStrip"}},
      {"confirm car, a star car browsed",
       "Main",
       2,
       {"Play", "CarButton2"},
       "TutHint3",
       {"_lock", "CarStar", "nextbtn"}},
      {"confirm car, a coin car browsed",
       "Main",
       2,
       {"Play", "CarButton3"},
       "TutHint3",
       {"_lock", "priceText", "priceLabel"}},
      {"speed upgrade",
       "Main",
       10,
       {"Play", "Upgrade"},
       "TutHint4",
       {"UpgradeRowspeed0", "UpgradeRownitro0", "UpgradeRowaccelarator0", "UpgradeRowsteering0", "UpgradeTitle0",
        "ExitUpgradePanel", "UpgradeExit", "Stats0", "colorPickerList0", "totalCoinsBar"}},
      {"mode",
       "ModeSelection",
       4,
       {},
       "Tutstates",
       {"Back", "ModeTitle", "GTMode", "StuntMode", "FreeMode", "CoinsBar"}},
      {"GT level",
       "LevelSelction",
       5,
       {},
       "Tutstates",
       {"Back", "LevelTitle", "LevelSubtitle", "Level1", "Level2", "Level3", "Level4", "Level5", "PageDots",
        "CoinsBar"}},
      {"stunt level",
       "LevelSelctionImpossibe",
       5,
       {},
       "Tutstates",
       {"Back", "LevelTitle", "LevelSubtitle", "Level1", "Level5", "PageDots"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h(HarnessOptions{c.scene, {}, [&](game::Prefs p) {
                               // A returning player's wallet, so the garage shows its balances.
                               p.set(keys::Score, 0);
                               p.set(keys::earn, 5000);
                               if (c.state >= 0) p.set(keys::TutStates, c.state);
                             }});
    h.seconds(1.1);
    for (const std::string& b : c.presses) h.press(b);
    h.seconds(0.6);  // the upgrade view's hint comes 0.5 s after its button
    ASSERT_TRUE(h.active(c.hint));
    for (glm::vec2 screen : {glm::vec2{1280, 720}, glm::vec2{2400, 1080}}) {
      SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
      for (engine::Canvas* canvas : h.rt().findObjectsOfType<engine::Canvas>()) canvas->fitTo(screen);
      const engine::Rect hint = rectOf(h, c.hint);
      for (const std::string& name : c.clear)
        EXPECT_FALSE(overlaps(hint, rectOf(h, name))) << c.hint << " covers " << name;
    }
  }
}

TEST(HintLayout, APanelOpenedOverAHintTakesThePressesAndTheHintIsThereAfter) {
  struct Case {
    const char* open;
    const char* close;
    const char* panel;
  };
  // The welcome hint is up and waits for its OK; the main view's panels open over it.
  for (const Case& c : {Case{"Exit", "No", "ExitPanel"}, Case{"Setting", "SettingExit", "SettingPanel"},
                        Case{"FreeCoins", "Back", "freeCoinsPanel"}}) {
    SCOPED_TRACE(c.open);
    Harness h("Main");
    h.seconds(0.6);
    ASSERT_TRUE(h.active("TutHint0"));
    h.press(c.open);
    EXPECT_FALSE(h.unreachable("TutOk0").empty()) << "the open panel is on top";
    EXPECT_TRUE(h.press(c.close));
    EXPECT_FALSE(h.active(c.panel));
    EXPECT_TRUE(h.press("TutOk0"));
    EXPECT_EQ(h.prefs().get(keys::TutStates), 1);
  }

  // The speed purchase's confirmation stays answerable when the next prompt comes 0.2 s later.
  Harness h(HarnessOptions{"Main", {}, [](game::Prefs p) {
                             p.set(keys::Score, 0);
                             p.set(keys::earn, 5000);
                             p.set(keys::TutStates, 10);
                           }});
  h.seconds(0.6);
  h.press("Play");
  h.press("Upgrade");
  h.seconds(0.6);
  h.press("speed");
  h.seconds(0.25);
  ASSERT_TRUE(h.active("TutHint5"));
  EXPECT_TRUE(h.press("UpgradedOk"));
  EXPECT_TRUE(h.press("TutOk5"));
  EXPECT_EQ(h.prefs().get(keys::TutStates), 13);
}
