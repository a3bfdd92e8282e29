// The level strip's pages: it opens on the page of the level last played, or of
// the level "Next" has just opened; a swipe from any tile, locked or not, comes
// to rest on a whole page; the lit dot is the page shown.
#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/RectTransform.h"
#include "game/menus/levelselection.h"
#include "game/state/Keys.h"
#include "game/state/LevelStripPositions.h"
#include "tests/support/Harness.h"

namespace {
using testkit::Harness;
namespace keys = game::keys;
constexpr float kPage = 1180.0f;

float stripX(Harness& h) { return h.findAny("container")->getComponent<engine::RectTransform>()->anchoredPosition.x; }
int litDot(Harness& h) {
  int lit = -1;
  for (int p = 0; p < 3; ++p)
    if (h.findAny("PageDot" + std::to_string(p))->getComponent<engine::RectTransform>()->sizeDelta.x > 20.0f) {
      EXPECT_EQ(lit, -1) << "one dot at a time";
      lit = p;
    }
  return lit;
}
// The GT level selection as a level's panel leaves it: `selected` is what "Next" put in the static.
std::unique_ptr<Harness> selection(int unlock, int lastPlayed, int selected = 0) {
  testkit::HarnessOptions o{"LevelSelction", {}, [=](game::Prefs p) {
                              p.set(keys::TutStates, 16);
                              p.set(keys::Unlock, unlock);
                              p.set(keys::ContainerPos, game::kLevelStripPositions[lastPlayed]);
                            }};
  return std::make_unique<Harness>(o, [selected](app::GameApp&) { game::levelselection::selectedLevel = selected; });
}
}  // namespace

TEST(LevelStrip, OpensOnThePageOfTheLevelJustOpenedOrLastPlayed) {
  struct Case {
    const char* what;
    int lastPlayed, selected, unlock, page, inView;
  };
  const Case cases[] = {
      {"after GT 5 and Next: level 6 opens on page two", 4, 5, 5, 1, 6},
      {"after GT 10 and Next: level 11 opens on page three", 9, 10, 10, 2, 11},
      {"back from level 12 by Home", 11, 0, 13, 2, 12},
      {"a preselected level still locked keeps the last played", 1, 7, 3, 0, 2},
      {"level 5 again", 4, 4, 9, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto made = selection(c.unlock, c.lastPlayed, c.selected);
    Harness& h = *made;
    h.frames(2);
    EXPECT_FLOAT_EQ(stripX(h), -kPage * float(c.page));
    EXPECT_EQ(litDot(h), c.page);
    EXPECT_EQ(h.unreachable("Level" + std::to_string(c.inView)), "") << "the level to play is on screen";
  }
}

TEST(LevelStrip, SwipesFromAnyTileComeToRestOnAWholePage) {
  auto made = selection(0, 0);  // only level 1 open: every other tile is locked
  Harness& h = *made;
  h.frames(2);
  struct Step {
    const char* from;
    float by;
    int page;
  };
  const Step steps[] = {
      {"Level1", -150, 0},   // short: falls back
      {"Level3", -400, 1},   // from a locked tile, on to the next page
      {"Level8", -700, 2},   // a long one still turns one page
      {"Level13", -400, 2},  // nothing past the last page
      {"Level12", 300, 1},   // back a page
      {"Level9", 150, 1},    // short again
      {"Level7", 900, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.from) + " by " + std::to_string(int(s.by)));
    h.drag(s.from, {s.by, 0});
    h.frames(2);
    EXPECT_FLOAT_EQ(stripX(h), -kPage * float(s.page));
    EXPECT_EQ(litDot(h), s.page);
    // The page's five tiles are whole on screen.
    for (int k = 1; k <= 5; ++k)
      EXPECT_EQ(h.unreachable("Level" + std::to_string(s.page * 5 + k)).find("out"), std::string::npos);
  }
}
