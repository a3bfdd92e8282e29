// Headless runs of the level scenes: the autopilot drives every shipped level
// from the intro to the result panel (a first launch's walk into GT level 1 is
// tests/acceptance/WalksTest.cpp's).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/HeadlessRunner.h"
#include "app/LevelCheckCommand.h"
#include "game/race/Booster.h"
#include "game/race/GamePlayController.h"
#include "game/race/LevelAutopilot.h"
#include "game/race/LevelPlayerDriver.h"
#include "game/race/LevelTrack.h"
#include "game/state/Keys.h"
#include "game/track/LevelCheck.h"
#include "tests/support/Harness.h"

using namespace game;
namespace fs = std::filesystem;

namespace {
std::vector<int> shippedLevels(const char* mode) {
  std::vector<int> out;
  for (int i = 0; i < GamePlayController::kLevels; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.json", i + 1);
    if (fs::exists(fs::path(STUNTLINE_SOURCE_DIR "/assets/levels") / mode / name)) out.push_back(i);
  }
  return out;
}

// The harness's level run to the result: the run timer, or -1 with no result in 240 s.
double harnessRun(testkit::Harness& t, bool stunt) {
  t.rt().setService(std::make_shared<RaceAutopilot>());
  t.rt().loadScene(stunt ? "ImpossibleStunts" : "LevelsScene");
  t.frames(1);
  for (int s = 0; s < 240 * 60; ++s) {
    t.frames(1);
    auto* gp = GamePlayController::instance();
    if (gp && gp->resultShown()) return gp->timer;
    if (t.active("failPanel")) return -1.0;
  }
  return -1.0;
}
}  // namespace

TEST(LevelRun, AutopilotFinishesEveryShippedLevelOfBothModesWithTheFirstAndTheBestCar) {
  for (const track::CheckSetup& car : {track::firstSetup(), track::bestSetup()})
    for (const char* mode : {"gt", "stunt"}) {
      const bool stunt = std::string(mode) == "stunt";
      for (int level : shippedLevels(mode)) {
        SCOPED_TRACE(std::string(mode) + " level index " + std::to_string(level) + ", " + car.label);
        testkit::Harness t(testkit::HarnessOptions{"ModeSelection", {}, {}, {}, "off"});
        app::seedSetup(t.app(), car);
        t.prefs().set(stunt ? keys::SelectedLevel1 : keys::SelectedLevel, level);
        t.rt().setService(std::make_shared<RaceAutopilot>());
        t.rt().loadScene(stunt ? "ImpossibleStunts" : "LevelsScene");
        t.frames(1);
        GamePlayController* gp = nullptr;
        for (int s = 0; s < 240; ++s) {
          t.seconds(1.0);
          gp = GamePlayController::instance();
          if (!gp || gp->resultShown() || t.active("failPanel")) break;
        }
        ASSERT_NE(gp, nullptr);
        EXPECT_FALSE(t.active("failPanel")) << "crashed at " << gp->timer << " s";
        EXPECT_TRUE(gp->resultShown()) << "no result after " << gp->timer << " s";
        EXPECT_TRUE(t.active("onClaimActiveButtons"));
        EXPECT_EQ(gp->levelIndex(), level);
        auto starKey = (stunt ? keys::LevelIMP : keys::LevelStar)(level + 1);
        EXPECT_TRUE(t.prefs().has(starKey));
        EXPECT_EQ(t.prefs().get(starKey), starBand(gp->timer));
      }
    }
}

// From a fresh data directory: the menus' first-run walk into GT level 1, then the
// autopilot drives, claims and stops at the result.
TEST(LevelRun, ABrokenLevelFileIsNamedAndAPlainTrackPlaysInstead) {
  testkit::TempDir assets;
  fs::create_directories(assets.path() / "levels/gt");
  std::ofstream(assets.path() / "levels/gt/level01.json") << R"({"name": "Broken", "pieces": [{"piece": "spiral"}]})";
  testkit::Harness t(testkit::HarnessOptions{"ModeSelection", {}, {}, {}, "off"});
  app::seedSetup(t.app(), track::firstSetup());
  t.rt().setService(std::make_shared<LevelFiles>(LevelFiles{assets.path()}));
  t.rt().setService(std::make_shared<RaceAutopilot>());
  t.log().expectError("level01.json");
  t.rt().loadScene("LevelsScene");
  t.frames(2);
  ASSERT_NE(GamePlayController::instance(), nullptr);
  bool named = false;
  for (auto& line : t.log().lines()) named = named || line.find("level01.json: ") != std::string::npos;
  EXPECT_TRUE(named) << "the message names the file and the field";
  for (int s = 0; s < 60 && !GamePlayController::instance()->resultShown(); ++s) t.seconds(1.0);
  EXPECT_TRUE(GamePlayController::instance()->resultShown());
  EXPECT_EQ(t.prefs().get(keys::Unlock), 1);
}

// The level check is a run of the level scene: its time for a level and set-up is the one a
// player's headless run of the same scene shows, to the millisecond.
TEST(LevelRun, TheLevelCheckReportsTheTimeOfTheScenesOwnRun) {
  struct Row {
    track::Mode mode;
    int index;
    track::CheckSetup setup;
  };
  const Row rows[] = {{track::Mode::GT, 0, track::firstSetup()},
                      {track::Mode::GT, 5, track::tutorialSetup()},
                      {track::Mode::Stunt, 1, track::carSetup(2, false)},
                      {track::Mode::Stunt, 8, track::carSetup(0, true)}};
  for (const Row& row : rows) {
    const auto file = track::levelFilePath(row.mode, row.index);
    if (!fs::exists(file)) continue;
    SCOPED_TRACE(file.string() + ", " + row.setup.label);
    const track::CheckResult check = app::runLevelFile(file.string(), row.setup);
    ASSERT_TRUE(check.finished) << track::describe(check);
    const bool stunt = row.mode == track::Mode::Stunt;
    testkit::Harness t(testkit::HarnessOptions{"ModeSelection", {}, {}, {}, "off"});
    app::seedSetup(t.app(), row.setup);
    t.prefs().set(stunt ? keys::SelectedLevel1 : keys::SelectedLevel, row.index);
    const double scene = harnessRun(t, stunt);
    EXPECT_NEAR(check.time, scene, 0.0005);
  }
}

// The autopilot's pedals, steering and nitro are fingers on the on-screen controls through the UI
// router: with a panel over the screen it never holds a button and the car stays on its start, as a
// player's would; uncovered, the player's own driver reads its pedal and it answers the tutorial's
// nitro hint with "NOS".
TEST(LevelRun, ACoveringPanelKeepsTheAutopilotsFingersOffTheControls) {
  for (const bool covered : {false, true}) {
    SCOPED_TRACE(covered ? "covered" : "uncovered");
    testkit::Harness t(testkit::HarnessOptions{"ModeSelection", {}, {}, {}, "off"});
    app::seedSetup(t.app(), track::firstSetup());
    t.prefs().set(keys::TutStates, 7);  // the tutorial's nitro hint asks for a press of the button
    t.prefs().set(keys::SelectedLevel, 0);
    t.rt().setService(std::make_shared<RaceAutopilot>());
    t.rt().loadScene("LevelsScene");
    t.frames(1);
    if (covered) testkit::coverTheScreen(t.rt());
    bool held = false, pedal = false;
    std::optional<glm::vec3> start;
    float moved = 0.0f;
    for (int f = 0; f < 60 * 40 && !held; ++f) {
      t.frames(1);
      held = Booster::instance() && Booster::instance()->held();
      auto* gp = GamePlayController::instance();
      engine::GameObject* car = gp ? gp->car.get() : nullptr;
      if (!car) continue;
      if (!start) start = car->transform().position();
      moved = std::max(moved, glm::length(car->transform().position() - *start));
      if (auto* d = car->getComponent<LevelPlayerDriver>()) pedal = pedal || d->pedalPressed;
    }
    ASSERT_TRUE(start) << "the level put no car on the road";
    EXPECT_EQ(held, !covered);
    EXPECT_EQ(pedal, !covered);
    if (covered)
      EXPECT_LT(moved, 1.0f);
    else
      EXPECT_GT(moved, 20.0f);
  }
}
