// The level scene reads the chosen level and car once, when it is built, and hands them to
// its controller: a key changed between the build and the controller's start changes nothing
// of this run, and an index out of range is refused before anything is built, with the
// reason on the screen and a way back.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Runtime.h"
#include "game/race/GamePlayController.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"
#include "tests/support/LogWatch.h"
#include "tests/support/RunBinary.h"

using namespace game;

TEST(ChosenLevel, AKeyChangedAfterTheBuildDoesNotChangeTheLevelThisRunPlays) {
  struct Case {
    const char* scene;
    const PrefKey<int32_t>& key;
    int before, after;
  };
  for (const Case& c : {Case{"LevelsScene", keys::SelectedLevel, 0, 1}, Case{"LevelsScene", keys::SelectedLevel, 3, 0},
                        Case{"ImpossibleStunts", keys::SelectedLevel1, 1, 2}}) {
    SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.before) + " then " + std::to_string(c.after));
    testkit::Harness t(testkit::HarnessOptions{"ModeSelection", {}, {}, {}, "off"});
    t.prefs().set(c.key, c.before);
    t.rt().loadScene(c.scene);
    t.frames(1);  // built with the level the key names now
    t.prefs().set(c.key, c.after);
    t.seconds(3.0);
    GamePlayController* gp = GamePlayController::instance();
    ASSERT_NE(gp, nullptr);
    EXPECT_EQ(gp->levelIndex(), c.before);
    ASSERT_TRUE(gp->car);
    EXPECT_GT(gp->car->transform().position().y, -20.0f) << "the car fell: it was placed where no level is";
  }
}

TEST(ChosenLevel, AnIndexOutOfRangeIsRefusedBeforeAnythingIsBuilt) {
  struct Case {
    const char* scene;
    const PrefKey<int32_t>& key;
    int value;
    const char* says;
  };
  for (const Case& c : {Case{"LevelsScene", keys::SelectedLevel, 15, "\"SelectedLevel\" = 15 is not a level 0..14"},
                        Case{"LevelsScene", keys::SelectedLevel, -1, "\"SelectedLevel\" = -1 is not a level 0..14"},
                        Case{"ImpossibleStunts", keys::SelectedLevel1, 99, "\"SelectedLevel1\" = 99 is not a level"},
                        Case{"LevelsScene", keys::vehical, 10, "\"vehical\" = 10 is not a car 0..9"},
                        Case{"ImpossibleStunts", keys::vehical, -3, "\"vehical\" = -3 is not a car 0..9"}}) {
    SCOPED_TRACE(c.says);
    testkit::Harness t(testkit::HarnessOptions{"ModeSelection", {}, {}, {}, "off"});
    testkit::LogCapture log;
    log.expectError(c.says);
    t.prefs().set(c.key, c.value);
    t.rt().loadScene(c.scene);
    t.frames(3);
    EXPECT_EQ(t.scene(), c.scene);
    EXPECT_NE(t.rt().sceneRefusal().find(c.says), std::string::npos) << t.rt().sceneRefusal();
    EXPECT_EQ(t.rt().findIncludingInactive("GamePlayController"), nullptr);
    EXPECT_EQ(GamePlayController::instance(), nullptr);
    std::size_t said = 0;
    for (auto& l : log.lines()) said += l.find(c.says) != std::string::npos;
    EXPECT_EQ(said, 1u);
    // Not an empty screen: the reason, and a way back to the mode's level selection.
    ASSERT_TRUE(t.active("RefusedWhy"));
    EXPECT_NE(t.text("RefusedWhy").find(c.says), std::string::npos) << t.text("RefusedWhy");
    t.press("RefusedBack");
    t.frames(2);
    EXPECT_EQ(t.scene(), std::string(c.scene) == "ImpossibleStunts" ? "LevelSelctionImpossibe" : "LevelSelction");
  }
}

// The command line: a headless run asked for a level scene that cannot be built exits non-zero;
// a key set at 0 s plays the level that was built, to the end of the run with no level fault.
TEST(ChosenLevel, HeadlessRunsExitNonZeroWhenTheAskedForSceneCannotBeBuilt) {
  testkit::TempDir d;
  const std::string dir = d.path().string();
  const auto script = [&](const std::string& name, const std::string& text) {
    std::ofstream(d.path() / name) << text;
    return (d.path() / name).string();
  };
  const auto seed = testkit::runStuntline({"--headless", "--seconds", "0.2", "--scene", "ModeSelection", "--data-dir",
                                           dir, "--script", script("seed.script", "0 set-key SelectedLevel 15\n")});
  ASSERT_EQ(seed.code, 0) << seed.err;
  const std::string picture = (d.path() / "refused.png").string();
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--headless", "--seconds", "2", "--scene", "LevelsScene", "--data-dir", dir},
           {"--screenshot", picture, "--after", "1", "--scene", "LevelsScene", "--data-dir", dir}}) {
    SCOPED_TRACE(args[0]);
    const auto refused = testkit::runStuntline(args);
    EXPECT_NE(refused.code, 0);
    const std::string said = refused.out + refused.err;
    const std::string why = "\"SelectedLevel\" = 15 is not a level 0..14";
    ASSERT_NE(said.find(why), std::string::npos) << said;
    EXPECT_EQ(said.find(why, said.find(why) + 1), std::string::npos) << "said once:\n" << said;
  }
  EXPECT_FALSE(std::filesystem::exists(picture)) << "no picture of a scene that was not built";

  testkit::TempDir fresh;
  const auto played =
      testkit::runStuntline({"--headless", "--seconds", "4", "--scene", "LevelsScene", "--data-dir",
                             fresh.path().string(), "--script", script("race.script", "0 set-key SelectedLevel 1\n")});
  EXPECT_EQ(played.code, 0) << played.out << played.err;
  EXPECT_EQ((played.out + played.err).find("SpawnPoint"), std::string::npos) << played.out << played.err;
}
