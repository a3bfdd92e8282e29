// A level file the loader refuses: the game still starts, the level's button on
// its selection screen is locked whatever the unlock key says, and the file is
// named once per run with the field at fault. Fixture: a copy of the shipped
// assets with one level file broken.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "app/HeadlessRunner.h"
#include "engine/core/Runtime.h"
#include "game/menus/levelselection.h"
#include "game/race/LevelTrack.h"
#include "game/state/Keys.h"
#include "game/track/LevelFileVerdicts.h"
#include "tests/support/Harness.h"

namespace {
namespace fs = std::filesystem;
namespace keys = game::keys;
using nlohmann::json;

// The shipped assets with level `file` (e.g. "gt/level03.json") rewritten by `edit`,
// or replaced by `raw` text when given.
struct BrokenAssets {
  testkit::TempDir dir;
  BrokenAssets(const std::string& file, const std::function<void(json&)>& edit, const std::string& raw = {}) {
    fs::copy(STUNTLINE_SOURCE_DIR "/assets", dir.path(), fs::copy_options::recursive);
    const fs::path p = dir.path() / "levels" / file;
    json j;
    std::ifstream(p) >> j;
    if (edit) edit(j);
    std::ofstream(p, std::ios::trunc) << (raw.empty() ? j.dump(2) : raw);
  }
};

int linesNaming(const testkit::LogCapture& log, const std::string& what) {
  int n = 0;
  for (const std::string& l : log.lines()) n += l.find(what) != std::string::npos;
  return n;
}

bool interactable(testkit::Harness& h, int level) {
  return h.findAny("Level" + std::to_string(level))->getComponent<engine::Button>()->interactable;
}
}  // namespace

TEST(RefusedLevel, ShownLockedWhateverTheUnlockKeyAndNamedOncePerRun) {
  struct Case {
    const char* what;
    const char* scene;
    const char* file;
    int level;  // 1..15
    std::function<void(json&)> edit;
    const char* raw;
    const char* message;  // file and field, as logged
  };
  const Case cases[] = {
      {"bad JSON",
       "LevelSelction",
       "gt/level03.json",
       3,
       {},
       "{\"name\": \"Half a file\", \"pieces\": [",
       "gt/level03.json: not valid JSON"},
      {"unknown piece", "LevelSelctionImpossibe", "stunt/level01.json", 1,
       [](json& j) { j["pieces"][1]["piece"] = "spiral"; }, "", "stunt/level01.json: pieces[1].piece: unknown piece"},
      {"trigger past the end", "LevelSelction", "gt/level15.json", 15, [](json& j) { j["items"][0]["at"] = 90000; }, "",
       "gt/level15.json: items[0].at: 90000 m is past the end"},
      {"no spawn", "LevelSelctionImpossibe", "stunt/level07.json", 7, [](json& j) { j.erase("spawn"); }, "",
       "stunt/level07.json: spawn: missing"},
      {"no finish", "LevelSelction", "gt/level02.json", 2, [](json& j) { j.erase("finish"); }, "",
       "gt/level02.json: finish: missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BrokenAssets assets(c.file, c.edit, c.raw);
    testkit::LogCapture log;
    log.expectError(c.message);
    auto seed = [](game::Prefs p) {
      p.set(keys::SelectedLevel, 0);
      p.set(keys::Unlock, 14);
      p.set(keys::Unlock1, 14);
    };
    testkit::Harness h(testkit::HarnessOptions{c.scene, {}, seed, {}, "off"}, [&](app::GameApp& a) {
      a.runtime().setService(std::make_shared<game::LevelFiles>(game::LevelFiles{assets.dir.path()}));
    });
    // A second visit in the same run reads nothing again and logs nothing more.
    for (int visit = 0; visit < 2; ++visit) {
      h.frames(2);
      ASSERT_EQ(h.scene(), c.scene);
      for (int n = 1; n <= 15; ++n) {
        EXPECT_EQ(interactable(h, n), n != c.level) << "level " << n << ", visit " << visit;
        EXPECT_EQ(h.active("locked" + std::to_string(n)), n == c.level) << "level " << n << ", visit " << visit;
      }
      EXPECT_FALSE(h.unreachable("Level" + std::to_string(c.level)).empty()) << "a player cannot press it";
      // A tap on it (when its page shows) says why.
      if (visit == 0 && c.level <= 5) {
        engine::UiRouter& r = h.router();
        r.touchUp(r.touchDown(*r.centreOf(*h.findAny("Level" + std::to_string(c.level)))));
        h.frames(1);
        EXPECT_EQ(h.text("LockedNoticeText"),
                  "Level " + std::to_string(c.level) + " cannot be loaded: its file has a fault");
      }
      // Asked directly, as a bound control would: still no loading overlay, no load.
      auto* sel = h.rt().findObjectOfType<game::levelselection>();
      ASSERT_NE(sel, nullptr);
      sel->levelClick(c.level - 1);
      EXPECT_FALSE(h.active("loading"));
      h.seconds(3.5);
      EXPECT_EQ(h.scene(), c.scene) << "the broken level never loads from here";
      h.rt().loadScene(c.scene);
    }
    EXPECT_EQ(linesNaming(log, c.message), 1) << "one line naming the file and the field, once per run";
    EXPECT_EQ(game::track::LevelFileVerdicts::of(h.rt()).checked(), 15) << "one mode's files, each read once";
  }
}

TEST(RefusedLevel, TheGameStartsAndReachesTheSelectionWithABrokenLevelFile) {
  BrokenAssets assets("gt/level01.json", {}, "not a level");
  testkit::TempDir data;
  testkit::LogCapture log;
  log.expectError("gt/level01.json: not valid JSON");
  app::AppOptions o;
  o.headless = true;
  o.assetDir = assets.dir.path();
  o.dataDir = data.path();
  o.startScene = "LevelSelction";
  o.seconds = 2;
  o.dumpState = (data.path() / "state.json").string();
  ASSERT_EQ(app::runHeadless(o), 0);
  json dump;
  std::ifstream(o.dumpState) >> dump;
  EXPECT_EQ(dump["activeScene"], "LevelSelction");
  EXPECT_EQ(linesNaming(log, "gt/level01.json: not valid JSON"), 1);
}
