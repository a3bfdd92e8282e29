// Mode selection and the two level selection scenes: hints, the waits before
// the next scene, locks and stars from the keys, the selected level.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "game/menus/levelselection.h"
#include "game/state/Keys.h"
#include "game/state/LevelStripPositions.h"
#include "tests/support/Harness.h"

namespace {
using testkit::Harness;
using testkit::HarnessOptions;
namespace keys = game::keys;

HarnessOptions at(std::string scene, std::function<void(game::Prefs)> seed = {}) {
  return {std::move(scene), {}, std::move(seed)};
}
// This reads the button's own flag, so tiles on strip pages out of view can be checked without
// swiping to them.
bool interactable(Harness& h, const std::string& name) {
  return h.findAny(name)->getComponent<engine::Button>()->interactable;
}
// Each level has three star images, so the count runs from 0 to 3 whatever number is stored.
int starsShown(Harness& h, int level) {
  int n = 0;
  for (int k = 0; k < 3; ++k) n += h.active("Star" + std::to_string(level) + "_" + std::to_string(k));
  return n;
}
}  // namespace

TEST(ModeSelection, HintOnlyInStateFourAndTotalsFromTheStore) {
  // State 4 is tried with both its neighbours and a much later state, so a test of "at least 4" or
  // "at most 4" in the menu would fail here.
  for (int s : {4, 3, 5, 16}) {
    SCOPED_TRACE(s);
    Harness h(at("ModeSelection", [&](game::Prefs p) {
      p.set(keys::TutStates, s);
      p.set(keys::earn, 750);
      p.set(keys::Score, 40);
      p.set(keys::TotalStars, 9);
    }));
    // The hint is due after one second: 0.95 s is just before it and 0.95 + 0.1 = 1.05 s just
    // after.
    h.seconds(0.95);
    EXPECT_FALSE(h.active("Tutstates"));
    h.seconds(0.1);
    EXPECT_EQ(h.active("Tutstates"), s == 4);
    // Showing the hint moves the key from 4 to 5, and the pass with 5 proves that such a player is
    // not shown it again. Other states are left alone.
    EXPECT_EQ(h.prefs().get(keys::TutStates), s == 4 ? 5 : s);
    EXPECT_EQ(h.text("Coins"), "750");
    EXPECT_EQ(h.text("Score"), "40");
    EXPECT_EQ(h.text("Stars"), "9");
  }
}

TEST(ModeSelection, LevelModesWaitFourRealSecondsFreeDriveGoesAtOnce) {
  struct Case {
    const char* button;
    const char* next;
  };
  for (const Case& c : {Case{"GTMode", "LevelSelction"}, Case{"StuntMode", "LevelSelctionImpossibe"}}) {
    SCOPED_TRACE(c.button);
    Harness h(at("ModeSelection", [](game::Prefs p) { p.set(keys::TutStates, 4); }));
    // The wait lets the hint come up first, so that its disappearance on the press means
    // something.
    h.seconds(1.1);
    h.press(c.button);
    EXPECT_FALSE(h.active("Tutstates"));
    EXPECT_TRUE(h.active("loading"));
    h.rt().time().timeScale = 0.0f;  // an interstitial that stops the game clock does not hold the load
    // With the game clock stopped, the load has to count unscaled time. The checks bracket four
    // seconds: still here at 3.95 s, gone at 4.05 s.
    h.seconds(3.95);
    EXPECT_EQ(h.scene(), "ModeSelection");
    h.seconds(0.1);
    EXPECT_EQ(h.scene(), c.next);
  }
  {
    Harness h(at("ModeSelection", [](game::Prefs p) { p.set(keys::TutStates, 4); }));
    h.seconds(1.1);
    h.press("FreeMode");
    EXPECT_TRUE(h.active("Tutstates")) << "free drive leaves the hint up";
    h.frames(1);
    EXPECT_EQ(h.scene(), "FreeMode");
    // The 5 comes from the hint having been shown during the 1.1 s wait, not from the choice of
    // free drive.
    EXPECT_EQ(h.prefs().get(keys::TutStates), 5);
  }
  {
    Harness h("ModeSelection");
    h.frames(2);
    h.press("Back");
    h.frames(1);
    EXPECT_EQ(h.scene(), "Main");
  }
}

TEST(LevelSelection, FirstVisitCreatesTheLevelKeysAndOpensOnlyLevelOne) {
  for (const char* scene : {"LevelSelction", "LevelSelctionImpossibe"}) {
    SCOPED_TRACE(scene);
    // No keys are seeded, which makes this a first visit. Either scene creates the keys of both
    // modes, not just its own.
    Harness h(scene);
    h.frames(2);
    auto p = h.prefs();
    for (auto* k : {&keys::SelectedLevel, &keys::SelectedLevel1, &keys::Unlock, &keys::Unlock1}) {
      EXPECT_TRUE(p.has(*k)) << k->name;
      EXPECT_EQ(p.get(*k), 0) << k->name;
    }
    EXPECT_TRUE(p.has(keys::ContainerPos));
    EXPECT_TRUE(p.has(keys::ContainerPos1));
    for (int n = 1; n <= 15; ++n) {
      EXPECT_TRUE(p.has(keys::LevelStar(n)) && p.has(keys::LevelIMP(n))) << n;
      // The unlock key holds the highest open level counted from 0, while tiles count from 1. A
      // value of 0 therefore opens Level1 alone.
      EXPECT_EQ(interactable(h, "Level" + std::to_string(n)), n == 1) << n;
      EXPECT_EQ(h.active("locked" + std::to_string(n)), n != 1) << n;
      EXPECT_EQ(starsShown(h, n), 0) << n;
    }
  }
}

TEST(LevelSelection, LocksAndStarsFollowTheKeysOfTheSceneMode) {
  struct Case {
    const char* scene;
    bool stunt;
  };
  for (const Case& c : {Case{"LevelSelction", false}, Case{"LevelSelctionImpossibe", true}}) {
    SCOPED_TRACE(c.scene);
    Harness h(at(c.scene, [&](game::Prefs p) {
      // The presence of this key marks a returning player. Without it the scene would treat this
      // as a first visit and lock the levels seeded below.
      p.set(keys::SelectedLevel, 0);
      p.set(c.stunt ? keys::Unlock1 : keys::Unlock, 3);
      p.set(c.stunt ? keys::Unlock : keys::Unlock1, 14);  // the other mode's progress must not leak in
      auto& mine = c.stunt ? keys::LevelIMP : keys::LevelStar;
      auto& other = c.stunt ? keys::LevelStar : keys::LevelIMP;
      p.set(keys::LevelStar(1), 0);
      p.set(mine(7), 2);
      p.set(mine(2), 3);
      p.set(mine(4), 1);
      p.set(mine(9), 5);  // outside the data model: shows what images there are
      // The other mode gets more stars for level 7 than this one, and stars for level 11 where
      // this one has none. Reading the wrong mode's keys would show a third star on 7 or light 11.
      p.set(other(7), 3);
      p.set(other(11), 3);
      // Level 6's stored offset: the strip opens on the page that holds it.
      p.set(keys::ContainerPos, c.stunt ? 0.0f : -2667.0f);
      // The other mode's strip is left at 0, so a scene that read the wrong key would open on page
      // one.
      p.set(keys::ContainerPos1, c.stunt ? -2667.0f : 0.0f);
    }));
    h.frames(2);
    for (int n = 1; n <= 15; ++n) {
      // An unlock value of 3 is a zero-based index, so tiles 1 to 4 are open.
      EXPECT_EQ(interactable(h, "Level" + std::to_string(n)), n <= 4) << n;
      EXPECT_EQ(h.active("locked" + std::to_string(n)), n > 4) << n;
    }
    EXPECT_FALSE(h.findAny("Level5")->getComponent<engine::Button>()->click()) << "a locked level ignores presses";
    const int expected[16] = {0, 0, 3, 0, 1, 0, 0, 2, 0, 3, 0, 0, 0, 0, 0, 0};
    for (int n = 1; n <= 15; ++n) EXPECT_EQ(starsShown(h, n), expected[n]) << "level " << n;
    // The count alone cannot tell which images are lit. Two stars must fill images 0 and 1 and
    // leave 2 dark.
    EXPECT_TRUE(h.active("Star7_0") && h.active("Star7_1") && !h.active("Star7_2"));
    // The strip rests on a whole page, not on the raw offset of -2667. Level 6 is the first tile
    // of page two at five tiles a page, so x is minus one page width of 1180.
    EXPECT_FLOAT_EQ(h.findAny("container")->getComponent<engine::RectTransform>()->anchoredPosition.x, -1180.0f);
  }
}

TEST(LevelSelection, EntryWritesTheStaticSelectedLevelIntoThatModeOnly) {
  {
    // Entry overwrites the stored 7 with the static's 0. Later the static's 5 replaces the stunt
    // key's 2, while the GT key keeps its 0.
    Harness h(at("LevelSelction", [](game::Prefs p) {
      p.set(keys::SelectedLevel, 7);
      p.set(keys::SelectedLevel1, 2);
    }));
    h.frames(2);
    EXPECT_EQ(h.prefs().get(keys::SelectedLevel), 0) << "0 right after the app starts";
    // This has to be set after the harness is built, because starting the app resets the static to
    // 0.
    game::levelselection::selectedLevel = 5;  // as a level's "Next" leaves it
    h.press("Back");
    h.frames(1);
    h.rt().loadScene("LevelSelctionImpossibe");
    h.frames(2);
    EXPECT_EQ(h.prefs().get(keys::SelectedLevel1), 5);
    EXPECT_EQ(h.prefs().get(keys::SelectedLevel), 0);
  }
  // The static outlives the first harness and still holds 5 here, so a 0 proves that the new run
  // reset it.
  Harness fresh("Main");
  EXPECT_EQ(game::levelselection::selectedLevel, 0) << "every app run starts at 0";
}

TEST(LevelSelection, ChoosingALevelStoresItAndLoadsTheModeSceneThreeSecondsLater) {
  {
    Harness h(at("LevelSelctionImpossibe", [](game::Prefs p) {
      p.set(keys::SelectedLevel, 0);
      p.set(keys::Unlock1, 14);
      p.set(keys::TutStates, 5);
    }));
    // The hint is bracketed again: absent at 0.65 s, up at 0.75 s, and the key then moves from 5
    // to 6.
    h.seconds(0.65);
    EXPECT_FALSE(h.active("Tutstates"));
    h.seconds(0.1);
    EXPECT_TRUE(h.active("Tutstates"));
    EXPECT_EQ(h.prefs().get(keys::TutStates), 6);
    // Level 10 is on the second page: swiped into view first, as a player would.
    for (int i = 0; i < 4 && !h.unreachable("Level10").empty(); ++i) h.drag("LevelStrip", {-590, 0});
    h.press("Level10");
    EXPECT_FALSE(h.active("Tutstates"));
    EXPECT_TRUE(h.active("loading"));
    // The stored index counts from 0, so Level10 is kept as 9, and in this mode's key alone.
    EXPECT_EQ(h.prefs().get(keys::SelectedLevel1), 9);
    EXPECT_EQ(h.prefs().get(keys::SelectedLevel), 0);
    h.seconds(2.95);
    EXPECT_EQ(h.scene(), "LevelSelctionImpossibe");
    h.seconds(0.1);
    EXPECT_EQ(h.scene(), "ImpossibleStunts");
  }
  Harness back(at("LevelSelction", [](game::Prefs p) { p.set(keys::SelectedLevel, 0); }));
  back.frames(2);
  back.press("Level1");
  back.seconds(1.0);
  back.press("Back");
  // The load was due three seconds after the press. Leaving after one second and waiting three
  // more passes that moment, so a load still pending would have replaced Main.
  back.seconds(3.0);
  EXPECT_EQ(back.scene(), "Main") << "the back button drops the pending level load";
}

TEST(LevelSelection, TheLevelLastStartedIsInViewOnTheNextVisit) {
  // The level scene stores the strip offset when it starts; the selection applies it.
  struct Case {
    const char* level;
    const char* selection;
    // Keys are held by pointer so that each row can name its own mode's pair.
    const game::PrefKey<int32_t>* selected;
    const game::PrefKey<float>* strip;
  };
  for (const Case& c :
       {Case{"LevelsScene", "LevelSelction", &keys::SelectedLevel, &keys::ContainerPos},
        Case{"ImpossibleStunts", "LevelSelctionImpossibe", &keys::SelectedLevel1, &keys::ContainerPos1}}) {
    // At five tiles a page, the page is index / 5. The list takes the first and last tile of page
    // one (0, 4) and page three (10, 14), the first of page two (5), and some between.
    for (int index : {0, 3, 4, 5, 8, 10, 13, 14}) {
      SCOPED_TRACE(std::string(c.level) + " index " + std::to_string(index));
      Harness h(at(c.level, [&](game::Prefs p) {
        p.set(keys::TutStates, 16);
        p.set(keys::Unlock, 14);
        p.set(keys::Unlock1, 14);
        // Not a first visit, which would lock the levels and rewind both strips.
        p.set(keys::SelectedLevel, 0);
        p.set(keys::ContainerPos, 0.0f);
        // This must come after the SelectedLevel line above: in the GT row both write the same
        // key, and the other order would reset the chosen index to 0.
        p.set(*c.selected, index);
      }));
      // The level scene needs to start and store its offset before the switch to the selection.
      h.frames(2);
      h.rt().loadScene(c.selection);
      h.frames(2);
      ASSERT_EQ(h.scene(), c.selection);
      // The store keeps the level's own table entry, while the strip itself rests on a whole page,
      // so the key is compared here and not the strip's x.
      EXPECT_FLOAT_EQ(h.prefs().get(*c.strip), game::kLevelStripPositions[index]) << "the stored offset of the level";
      const std::string button = "Level" + std::to_string(index + 1);
      EXPECT_EQ(h.unreachable(button), "") << "the strip shows " << button;
    }
  }
}
