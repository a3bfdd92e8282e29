// A played save with one unreadable row, booted into the real screen that writes the row's
// first-run group: the unreadable row is not given a first value and nothing else in the save
// changes, in memory or on disk; the original goes aside before the repair.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "engine/store/PrefStore.h"
#include "game/state/Keys.h"
#include "game/state/UpgradeTables.h"
#include "tests/support/Harness.h"
#include "tests/support/ShippedData.h"

namespace {

namespace fs = std::filesystem;
using engine::PrefType;
using engine::PrefValue;

void sql(const fs::path& db, const std::string& text) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(h, text.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(h);
}

// Every key of the catalogue with a value a first run would not give it (where the key's range
// allows one), so any first-run write over the save shows.
std::map<std::string, PrefValue> playedSave() {
  std::map<std::string, PrefValue> out;
  for (const auto& e : game::keys::catalogue())
    for (const std::string& key : e.expand) {
      if (e.type == 'i') out[key] = {PrefType::Int, 1, 0, {}};
      if (e.type == 'f') out[key] = {PrefType::Float, 0, 0.25f, {}};
      if (e.type == 's') out[key] = {PrefType::String, 0, 0, key.starts_with("Car") ? "#123456" : "played"};
    }
  const std::map<std::string, int32_t> ints = {{"TutStates", 16}, {"Quality", 2},     {"earn", 4321},
                                               {"Score", 990},    {"TotalStars", 27}, {"LikePanel", 0},
                                               {"Next", 0},       {"Unlock", 3},      {"Unlock1", 2}};
  for (const auto& [key, v] : ints) out[key].i = v;
  // Every car's stats one purchase up, as the garage would have left them.
  const game::UpgradeTables& t = testkit::shippedUpgrades();
  for (int s = 0; s < game::kStats; ++s) {
    const game::StatKeys& k = game::statKeys(game::Stat(s));
    for (int c = 0; c < game::GarageSettings::kCars; ++c) {
      const game::StatRow& row = t.row(game::Stat(s), c);
      if (k.floatValue)
        out[k.floatValueKey(c).name].f = row.values[1];
      else
        out[k.intValue(c).name].i = int32_t(row.values[1]);
      out[k.text(c).name].s = row.texts[1];
      out[k.step(c).name].i = 1;
      out[k.price(c).name].i = row.priceAt(1);
      out[k.fill(c).name].f = t.fillAfterPurchase[0];
    }
  }
  out["Music"].f = 0.75f;
  out["Sound"].f = 0.5f;
  return out;
}

bool same(const PrefValue& a, const PrefValue& b) {
  return a.type == b.type && a.i == b.i && (a.f == b.f) && a.s == b.s;
}

struct Case {
  std::string guard;                         // the row made unreadable
  std::string scene;                         // the screen whose start writes its group
  std::string press;                         // a button that opens the part of the screen that writes it, if any
  std::set<std::string> writtenAnyway = {};  // keys the screen writes on every start
};

TEST(FirstRunGuards, AnUnreadableGuardRowNeverResetsItsGroup) {
  std::vector<Case> cases = {
      {"ZephLoggedIn", "Main", ""},
      {"Music", "Main", ""},
      {"Sound", "Main", ""},
      {"MainMenu_Vehical", "Main", ""},
      {"Score", "Main", ""},
      {"vehical", "Main", ""},
      {"carNameContainer", "Main", ""},
      {"Quality", "Main", ""},
      {"_carParentPosChanger", "Main", ""},
      {"TutStates", "Main", ""},
      {"speed0", "Main", ""},
      {"SpeedLevel0", "Main", ""},
      {"CarColor1", "Main", ""},
      // The strip stores the chosen level and its scroll place on every visit, as a level does.
      {"SelectedLevel", "LevelSelction", "", {"SelectedLevel", "ContainerPos"}},
      {"ContainerPos", "LevelSelction", "", {"SelectedLevel", "ContainerPos"}},
      {"LevelStar1", "LevelSelction", "", {"SelectedLevel", "ContainerPos"}},
      {"CarControl", "LevelsScene", "", {"ContainerPos"}},
      {"Rateus", "LevelsScene", "", {"ContainerPos"}},
      {"LikePanel", "LevelsScene", "", {"ContainerPos"}},
      {"Next", "LevelsScene", "", {"ContainerPos"}},
      {"AdsIncrement2000", "Main", "FreeCoins"},
      {"AdsIncrement5000", "Main", "FreeCoins"},
      {"AdsIncrement10000", "Main", "FreeCoins"},
      {"AdsIncrement20000", "Main", "FreeCoins"},
  };
  for (int i = 1; i <= 10; ++i) cases.push_back({"UnlockVehical" + std::to_string(i), "Main", ""});
  cases.push_back({"CarControl", "FreeMode", ""});

  const auto save = playedSave();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.guard + " in " + c.scene);
    ASSERT_TRUE(save.count(c.guard)) << "not a key of the catalogue";
    testkit::TempDir t;
    const fs::path dir = t.path() / "data";
    {
      testkit::LogCapture quiet;
      auto store = engine::PrefStore::open(dir);
      for (const auto& [key, v] : save) {
        if (v.type == PrefType::Int) store->setInt(key, v.i);
        if (v.type == PrefType::Float) store->setFloat(key, v.f);
        if (v.type == PrefType::String) store->setString(key, v.s);
      }
      ASSERT_TRUE(store->commit());
    }
    sql(dir / "prefs.db", "UPDATE prefs SET type = 7 WHERE key = '" + c.guard + "'");

    std::map<std::string, PrefValue> after;
    {
      testkit::LogCapture log;
      log.expectError("skipped the unreadable key '" + c.guard + "'");
      testkit::HarnessOptions o;
      o.startScene = c.scene;
      o.dataDir = dir;
      o.ads = "off";
      testkit::Harness h(o);
      h.seconds(1.5);
      if (!c.press.empty()) {
        ASSERT_TRUE(h.press(c.press));
        h.seconds(0.5);
      }
      if (!c.writtenAnyway.count(c.guard)) {
        EXPECT_FALSE(h.prefs().store().hasKey(c.guard)) << "given a first value over the unreadable row";
      }
      for (const auto& [key, v] : h.prefs().store().all()) after[key] = v;
    }
    for (const auto& [key, v] : save) {
      if (key == c.guard || c.writtenAnyway.count(key)) continue;
      auto it = after.find(key);
      ASSERT_NE(it, after.end()) << key;
      EXPECT_TRUE(same(it->second, v)) << key << " was changed by the first-run code";
    }
    // On disk too, and the original with the unreadable row kept beside it.
    testkit::LogCapture quiet;
    auto reopened = engine::PrefStore::open(dir);
    EXPECT_EQ(reopened->getInt("earn"), c.guard == "earn" ? 0 : save.at("earn").i);
    EXPECT_EQ(reopened->getInt("Unlock"), save.at("Unlock").i);
    int copies = 0;
    for (const auto& e : fs::directory_iterator(dir))
      copies +=
          e.path().filename().string().starts_with("prefs.db.before-repair-") && !e.path().string().ends_with("-wal");
    EXPECT_EQ(copies, 1);
  }
}

}  // namespace
