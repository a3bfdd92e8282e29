// The level scene's sky: every run draws among the level file's own skies (all
// but the last of two or more), puts on the fog and the sun of the sky drawn,
// keeps night and neon levels at night, and the state dump names the level
// and the sky.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/StateDump.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/RenderSettings.h"
#include "game/race/GamePlayController.h"
#include "game/state/Keys.h"
#include "game/track/Track.h"
#include "tests/support/Harness.h"
#include "tests/support/LevelStart.h"

namespace {
using namespace game;
using track::Mode;

testkit::HarnessOptions levelRun(Mode mode, int index) {
  return testkit::levelStart({.scene = mode == Mode::Stunt ? "ImpossibleStunts" : "LevelsScene", .level = index});
}

std::set<std::string> drawable(const track::LevelLook& look) {
  std::set<std::string> out;
  const std::size_t n = look.skies.size() > 1 ? look.skies.size() - 1 : 1;
  for (std::size_t i = 0; i < n; ++i) out.insert(engine::RenderSettings::sky(look.skies[i]).name);
  return out;
}
}  // namespace

TEST(LevelSky, EveryLevelDrawsOneOfItsOwnSkiesWithItsFogAndTheDumpNamesBoth) {
  for (Mode mode : {Mode::GT, Mode::Stunt})
    for (int i = 0; i < track::kLevelsPerMode; ++i) {
      const track::LevelDef def = track::loadLevelFile(track::levelFilePath(mode, i));
      testkit::Harness t(levelRun(mode, i));
      t.frames(2);
      const auto dump = app::stateDump(t.rt(), {});
      ASSERT_TRUE(dump.contains("level")) << def.file;
      EXPECT_EQ(dump["level"]["name"], def.name) << def.file;
      const std::string sky = dump["level"]["sky"];
      EXPECT_TRUE(drawable(def.look).count(sky)) << def.file << " drew \"" << sky << "\"";
      const auto& rs = *t.rt().service<engine::RenderSettings>();
      if (rs.skyIndex == def.look.skyIndex) {
        const glm::vec3 d = glm::abs(rs.fogColor - def.look.fogColor);
        EXPECT_LT(std::max({d.r, d.g, d.b}), 1e-4f) << def.file << ": its own sky comes with its own fog";
      } else {
        // Another sky's fog is that sky's horizon, only tinted by the level's.
        const glm::vec3 d = glm::abs(rs.fogColor - engine::RenderSettings::sky(rs.skyIndex).horizon);
        EXPECT_LT(std::max({d.r, d.g, d.b}), 0.25f) << def.file << ": the fog of \"" << sky << "\"";
      }
      // One sun lights the level, the one of the sky drawn.
      const engine::DirectionalLight* brightest = nullptr;
      for (auto* l : t.rt().findObjectsOfType<engine::DirectionalLight>())
        if (l->enabled && (!brightest || l->intensity > brightest->intensity)) brightest = l;
      ASSERT_NE(brightest, nullptr);
      EXPECT_EQ(brightest->gameObject().name(), "LevelSun") << def.file;
      if (sky == "night") {
        EXPECT_LT(brightest->intensity, 0.9f) << def.file << ": a night sun is the moon";
      }
    }
}

TEST(LevelSky, NightAndNeonLevelsAreAtNightInEveryRun) {
  struct Case {
    Mode mode;
    int index;
  };
  // GT 6, 8 and 12 and the stunt levels after dark.
  for (const Case& c :
       {Case{Mode::GT, 5}, Case{Mode::GT, 7}, Case{Mode::GT, 11}, Case{Mode::Stunt, 6}, Case{Mode::Stunt, 10}})
    for (int run = 0; run < 4; ++run) {
      testkit::Harness t(levelRun(c.mode, c.index));
      t.frames(2);
      const std::string sky = app::stateDump(t.rt(), {})["level"]["sky"];
      EXPECT_TRUE(sky == "night" || sky == "neon")
          << track::modeName(c.mode) << " level " << c.index + 1 << " run " << run << " drew \"" << sky << "\"";
    }
}

TEST(LevelNames, EachTileAndTheIntroShowTheLevelsNameFromItsFile) {
  for (Mode mode : {Mode::GT, Mode::Stunt}) {
    testkit::HarnessOptions o;
    o.ads = "off";
    o.startScene = mode == Mode::Stunt ? "LevelSelctionImpossibe" : "LevelSelction";
    testkit::Harness sel(o);
    sel.frames(2);
    for (int i = 0; i < track::kLevelsPerMode; ++i)
      EXPECT_EQ(sel.text("LevelName" + std::to_string(i + 1)), track::loadLevelFile(track::levelFilePath(mode, i)).name)
          << track::modeName(mode) << " tile " << i + 1;
  }
  testkit::Harness t(levelRun(Mode::GT, 7));
  t.frames(2);
  EXPECT_EQ(t.text("IntroLevelName"), "Midnight Motorway");
  EXPECT_TRUE(t.active("IntroLevelName"));
  t.seconds(3.5);
  EXPECT_FALSE(t.active("IntroLevelName")) << "the name goes with the countdown";
}
