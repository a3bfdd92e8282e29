// A locked level tile says why it stays shut: a tap on it through the UI router
// shakes the tile for a moment and shows what opens it; an open tile still
// loads its level, and a swipe that starts on a locked tile moves the strip
// and says nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/RectTransform.h"
#include "game/menus/LockedTileNotice.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"

namespace {
using testkit::Harness;
namespace keys = game::keys;

glm::vec2 tileAt(Harness& h, int level) {
  return h.findAny("Level" + std::to_string(level))->getComponent<engine::RectTransform>()->anchoredPosition;
}

// A finger down and up at the tile's centre, in one frame, as a click is.
void tapTile(Harness& h, int level) {
  engine::UiRouter& r = h.router();
  const auto at = r.centreOf(*h.findAny("Level" + std::to_string(level)));
  ASSERT_TRUE(at) << "level " << level << " is drawn";
  r.touchUp(r.touchDown(*at));
  h.frames(1);
}
}  // namespace

TEST(LockedTile, ATapShakesItAndSaysWhatOpensIt) {
  struct Case {
    const char* scene;
    int unlock;        // highest open level index
    int tapped;        // level 1..15, on the first page
    const char* says;  // empty: an open level, which loads
  };
  for (const Case& c :
       {Case{"LevelSelction", 2, 4, "Finish level 3 to open level 4"},
        Case{"LevelSelction", 0, 5, "Finish level 4 to open level 5"},
        Case{"LevelSelctionImpossibe", 1, 3, "Finish level 2 to open level 3"}, Case{"LevelSelction", 2, 3, ""}}) {
    SCOPED_TRACE(std::string(c.scene) + ", level " + std::to_string(c.tapped));
    Harness h(testkit::HarnessOptions{c.scene,
                                      {},
                                      [&](game::Prefs p) {
                                        p.set(keys::TutStates, 16);
                                        p.set(keys::Unlock, c.unlock);
                                        p.set(keys::Unlock1, c.unlock);
                                      },
                                      {},
                                      "off"});
    h.frames(2);
    EXPECT_FALSE(h.active("LockedNotice"));
    const glm::vec2 home = tileAt(h, c.tapped);
    tapTile(h, c.tapped);
    if (!*c.says) {
      EXPECT_FALSE(h.active("LockedNotice"));
      EXPECT_TRUE(h.active("loading")) << "an open level still loads";
      continue;
    }
    EXPECT_TRUE(h.active("LockedNotice"));
    EXPECT_EQ(h.text("LockedNoticeText"), c.says);
    EXPECT_FALSE(h.active("loading")) << "a locked level never loads";
    // It shakes sideways for a moment, then sits exactly where it was.
    float furthest = 0;
    for (int f = 0; f < 20; ++f) {
      h.frames(1);
      const glm::vec2 p = tileAt(h, c.tapped);
      EXPECT_EQ(p.y, home.y);
      furthest = std::max(furthest, std::fabs(p.x - home.x));
    }
    EXPECT_GT(furthest, 4.0f) << "the tile shook";
    h.seconds(game::LockedTileNotice::kShakeSeconds);
    EXPECT_EQ(tileAt(h, c.tapped), home);
    EXPECT_TRUE(h.active("LockedNotice")) << "the line stays long enough to read";
    h.seconds(game::LockedTileNotice::kShowSeconds);
    EXPECT_FALSE(h.active("LockedNotice"));
    EXPECT_EQ(h.scene(), c.scene);
  }
}

TEST(LockedTile, ASwipeFromALockedTileMovesTheStripAndSaysNothing) {
  Harness h(testkit::HarnessOptions{"LevelSelction",
                                    {},
                                    [](game::Prefs p) {
                                      p.set(keys::TutStates, 16);
                                      p.set(keys::Unlock, 0);
                                    },
                                    {},
                                    "off"});
  h.frames(2);
  const float before = h.findAny("container")->getComponent<engine::RectTransform>()->anchoredPosition.x;
  h.drag("Level3", {-400, 0});
  h.seconds(1.0);
  EXPECT_LT(h.findAny("container")->getComponent<engine::RectTransform>()->anchoredPosition.x, before - 100.0f);
  EXPECT_FALSE(h.active("LockedNotice"));
}
