// The key catalogue: letters, families and first values the saved games rely on.
#include <gtest/gtest.h>

#include <set>

#include "game/state/Keys.h"

using namespace game;

// The expected names are written out in full because a save is looked up by exact key: a changed
// letter would leave the old value unread. speedCount puts its index in twice, so 3 gives
// speedCount33.
TEST(KeyCatalogue, FamiliesBuildTheExactLetters) {
  struct Case {
    std::string built, expected;
  };
  for (const Case& c :
       {Case{keys::speed(3).name, "speed3"}, Case{keys::speedCount(3).name, "speedCount33"},
        Case{keys::Nitro(0).name, "Nitro0"}, Case{keys::StrFillBar(9).name, "StrFillBar9"},
        Case{keys::LevelStar(15).name, "LevelStar15"}, Case{keys::LevelIMP(1).name, "LevelIMP1"},
        Case{keys::UnlockVehical(10).name, "UnlockVehical10"}, Case{keys::CarColor(7).name, "CarColor7"},
        Case{keys::carParentPosChanger.name, "_carParentPosChanger"}})
    EXPECT_EQ(c.built, c.expected);
}

TEST(KeyCatalogue, EveryKeyIsDeclaredOnceAndFirstValuesMatchTheFirstLaunch) {
  std::set<std::string> seen;
  // The expanded names are compared, not the family names, so a single key that matches a family's
  // member is caught too: insert reports false for the second one.
  for (auto& e : keys::catalogue())
    for (auto& k : e.expand) EXPECT_TRUE(seen.insert(k).second) << "declared twice: " << k;
  EXPECT_EQ(keys::earn.first, 500);
  EXPECT_FLOAT_EQ(keys::Music.first, 0.5f);
  EXPECT_FLOAT_EQ(keys::Sound.first, 1.0f);
  EXPECT_EQ(keys::Quality.first, 1);
  EXPECT_FLOAT_EQ(keys::carNameContainer.first, 751.801f);
  EXPECT_EQ(keys::LikePanel.first, 1);
  EXPECT_EQ(keys::Next.first, 1);
}
