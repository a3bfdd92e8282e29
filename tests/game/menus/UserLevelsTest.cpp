// The player's own levels: every file of the levels folder in the save's folder is read
// when the app starts, listed after the shipped fifteen of its mode, open when it loads and
// locked with the reason when it does not (a name another level has is refused too); the
// level selection plays it in the real level scene, which keeps its stars and best time under
// the file's own keys and leaves the shipped levels' keys, the wallet and the score alone.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/ui/RectTransform.h"
#include "game/menus/PagedStrip.h"
#include "game/menus/levelselection.h"
#include "game/race/GamePlayController.h"
#include "game/race/LevelAutopilot.h"
#include "game/race/LevelTrack.h"
#include "game/state/Keys.h"
#include "game/track/UserLevels.h"
#include "tests/support/Harness.h"

namespace {
namespace fs = std::filesystem;
namespace keys = game::keys;
using testkit::Harness;

std::string level(const std::string& name, const std::string& mode, const std::string& piece = "straight") {
  return nlohmann::json{{"name", name},
                        {"mode", mode},
                        {"spawn", 5},
                        {"finish", 170},
                        {"stars", {{"firstCar", 1}, {"bestCar", 1}}},
                        {"pieces", {{{"piece", piece}, {"length", 200}}}},
                        {"items", nlohmann::json::array()}}
      .dump();
}

std::string shippedName(const char* file) {
  nlohmann::json j;
  std::ifstream(fs::path(STUNTLINE_SOURCE_DIR "/assets/levels") / file) >> j;
  return j["name"];
}

// A save's folder with a levels folder of `files` (name, text).
struct SaveWithLevels {
  testkit::TempDir data;
  explicit SaveWithLevels(const std::vector<std::pair<std::string, std::string>>& files) {
    fs::create_directories(data.path() / "levels");
    for (const auto& [name, text] : files) std::ofstream(data.path() / "levels" / name) << text;
  }
};

std::unique_ptr<Harness> selection(const fs::path& data, const char* scene, std::function<void(game::Prefs)> seed) {
  return std::make_unique<Harness>(testkit::HarnessOptions{scene, data, std::move(seed), {}, "off"});
}

float stripX(Harness& h) { return h.findAny("container")->getComponent<engine::RectTransform>()->anchoredPosition.x; }
}  // namespace

TEST(UserLevels, ListedAfterTheShippedFifteenOfTheirModeOpenOrLockedWithTheReason) {
  const std::string harbour = shippedName("gt/level01.json");
  SaveWithLevels save({
      {"a-garden.json", level("Back Garden", "gt")},
      {"b-roof.json", level("Roof Run", "stunt")},
      {"c-spiral.json", level("Spiral", "gt", "spiral")},
      {"d-half.json", "{\"name\": \"Half a"},
      {"e-harbour.json", level(harbour, "stunt")},
      {"f-garden-again.json", level("back  GARDEN", "gt")},
      {"notes.txt", "not a level, not listed"},
  });
  struct Tile {
    const char* name;    // under the tile
    const char* reason;  // on the lock cover; "" = open
  };
  struct Case {
    const char* scene;
    std::vector<Tile> tiles;
  };
  const std::string harbourTaken = "\"" + harbour + "\" is taken by GT level 1";
  const Case cases[] = {
      {"LevelSelction",
       {{"Back Garden", ""},
        {"c-spiral.json", "unknown piece"},
        {"d-half.json", "not valid JSON"},
        {"back  GARDEN", "is taken by a-garden.json"}}},
      {"LevelSelctionImpossibe",
       {{"Roof Run", ""}, {"d-half.json", "not valid JSON"}, {harbour.c_str(), harbourTaken.c_str()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    testkit::LogCapture log;
    auto made = selection(save.data.path(), c.scene, [](game::Prefs p) { p.set(keys::TutStates, 16); });
    Harness& h = *made;
    h.frames(2);
    ASSERT_EQ(h.scene(), c.scene);
    for (std::size_t k = 0; k < c.tiles.size(); ++k) {
      const std::string n = std::to_string(k + 1);
      SCOPED_TRACE("own tile " + n);
      const bool open = std::string(c.tiles[k].reason).empty();
      ASSERT_NE(h.findAny("UserLevel" + n), nullptr);
      EXPECT_EQ(h.text("UserLevelName" + n), c.tiles[k].name);
      EXPECT_EQ(h.text("UserLevel" + n + "Label"), std::to_string(16 + k)) << "numbered on from the shipped ones";
      EXPECT_EQ(h.findAny("UserLevel" + n)->getComponent<engine::Button>()->interactable, open);
      EXPECT_EQ(h.active("UserLevelLocked" + n), !open);
      if (!open) {
        std::string shown = h.text("UserLevelReason" + n);
        for (char& ch : shown)
          if (ch == '\n') ch = ' ';
        EXPECT_NE(shown.find(c.tiles[k].reason), std::string::npos) << shown;
        EXPECT_EQ(shown.find(".json:"), std::string::npos) << "the tile names its file already: " << shown;
      }
    }
    EXPECT_EQ(h.findAny("UserLevel" + std::to_string(c.tiles.size() + 1)), nullptr);
    // Read once, at the start: each refusal in full in the log, as a warning, and the game runs on.
    int named = 0;
    for (const auto& l : log.lines())
      named += l.find("levels/c-spiral.json: pieces[0].piece: unknown piece") != std::string::npos;
    EXPECT_EQ(named, 1);
    // The shipped fifteen are as they were: level 1 open, the rest locked on a first visit.
    EXPECT_TRUE(h.findAny("Level1")->getComponent<engine::Button>()->interactable);
    EXPECT_FALSE(h.findAny("Level2")->getComponent<engine::Button>()->interactable);
    // One page more: the strip goes as far as the own tiles, and a dot stands for it.
    auto* pager = h.findAny("LevelStrip")->getComponent<game::PagedStrip>();
    EXPECT_EQ(pager->pages, 4);
    EXPECT_NE(h.findAny("PageDot3"), nullptr);
    EXPECT_EQ(h.findAny("PageDot4"), nullptr);
    for (int swipe = 0; swipe < 4; ++swipe) {
      h.drag(swipe == 0 ? "Level3" : "LevelStrip", {-400, 0});
      h.frames(2);
    }
    EXPECT_FLOAT_EQ(stripX(h), -1180.0f * 3) << "the last page, and no further";
    // A tap on a refused one says why in the line under the strip, as a locked shipped tile does.
    engine::UiRouter& r = h.router();
    const auto at = r.centreOf(*h.findAny("UserLevel2"));
    ASSERT_TRUE(at);
    r.touchUp(r.touchDown(*at));
    h.frames(1);
    EXPECT_TRUE(h.active("LockedNotice"));
    EXPECT_EQ(h.text("LockedNoticeText").rfind(std::string(c.tiles[1].name) + " is refused: ", 0), 0u)
        << h.text("LockedNoticeText");
    EXPECT_FALSE(h.active("loading")) << "a refused file never loads";
    EXPECT_EQ(h.unreachable("UserLevel1").find("out"), std::string::npos)
        << "on screen: " << h.unreachable("UserLevel1");
  }
}

TEST(UserLevels, AnOwnLevelPlaysInTheLevelSceneAndKeepsItsProgressUnderItsOwnKeys) {
  SaveWithLevels save({{"garden.json", level("Back Garden", "gt")}});
  auto made = selection(save.data.path(), "LevelSelction", [](game::Prefs p) {
    p.set(keys::TutStates, 16);
    p.set(keys::earn, 1234);
    p.set(keys::Score, 50);
    p.set(keys::TotalStars, 4);
    p.set(keys::Unlock, 2);
    p.set(keys::LevelStar(1), 2);
  });
  Harness& h = *made;
  h.rt().setService(std::make_shared<game::RaceAutopilot>());
  h.frames(2);
  for (int swipe = 0; swipe < 3; ++swipe) {
    h.drag("LevelStrip", {-400, 0});
    h.frames(2);
  }
  ASSERT_TRUE(h.press("UserLevel1"));
  ASSERT_TRUE(h.runUntilScene("LevelsScene", 5.0));
  h.frames(1);
  auto* track = h.rt().findObjectOfType<game::LevelTrack>();
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->built.name, "Back Garden");
  EXPECT_FALSE(h.findAny("Claim*2")->activeSelf()) << "no coins to double";
  game::GamePlayController* gp = nullptr;
  for (int s = 0; s < 120; ++s) {
    h.seconds(1.0);
    gp = game::GamePlayController::instance();
    if (!gp || gp->resultShown() || h.active("failPanel")) break;
  }
  ASSERT_NE(gp, nullptr);
  ASSERT_TRUE(gp->resultShown()) << "no result after " << gp->timer << " s";
  EXPECT_EQ(h.text("levelNumber"), "Back Garden");
  const int stars = game::starBand(gp->timer);
  game::Prefs p = h.prefs();
  EXPECT_EQ(p.get(keys::UserLevelStar("garden.json")), stars);
  EXPECT_FLOAT_EQ(p.get(keys::UserBestTime("garden.json")), gp->timer);
  // The shipped levels' keys, the wallet and the totals are as the save had them.
  EXPECT_EQ(p.get(keys::earn), 1234);
  EXPECT_EQ(p.get(keys::Score), 50);
  EXPECT_EQ(p.get(keys::TotalStars), 4);
  EXPECT_EQ(p.get(keys::Unlock), 2);
  EXPECT_EQ(p.get(keys::SelectedLevel), 0) << "as the selection wrote it";
  EXPECT_EQ(p.get(keys::LevelStar(1)), 2);
  for (int n = 1; n <= 15; ++n) EXPECT_FALSE(p.has(keys::BestTime(n))) << "BestTime" << n;
  EXPECT_FALSE(fs::exists(save.data.path() / "replays" / "best-gt-01.replay")) << "not a shipped level's best run";

  // "Next" leads back to its tile, with its stars on it.
  ASSERT_TRUE(h.press("Next"));
  ASSERT_TRUE(h.runUntilScene("LevelSelction", 5.0));
  h.frames(2);
  EXPECT_FLOAT_EQ(stripX(h), -1180.0f * 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(h.active("UserStar1_" + std::to_string(k)), k < stars) << k;
  EXPECT_EQ(h.text("UserLevelBest1").rfind("BEST ", 0), 0u);

  // A shipped level chosen next plays its own file again.
  h.drag("LevelStrip", {1200, 0});
  h.frames(2);
  h.drag("LevelStrip", {1200, 0});
  h.frames(2);
  h.drag("LevelStrip", {1200, 0});
  h.frames(2);
  ASSERT_TRUE(h.press("Level2"));
  ASSERT_TRUE(h.runUntilScene("LevelsScene", 5.0));
  h.frames(1);
  EXPECT_EQ(h.rt().findObjectOfType<game::LevelTrack>()->built.name, shippedName("gt/level02.json"));
}
