// The app's last save: a change that cannot reach the disk is reported, not lost silently.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "app/GameApp.h"
#include "engine/store/PrefStore.h"
#include "tests/support/Harness.h"

TEST(GameApp, ShutdownReportsChangesThatCouldNotBeSavedAndKeepsThemForTheRetry) {
  testkit::LogCapture log;
  testkit::TempDir d;
  app::AppOptions o;
  o.headless = true;
  o.dataDir = d.path();
  o.assetDir = STUNTLINE_SOURCE_DIR "/assets";
  app::GameApp game(o);
  ASSERT_TRUE(game.store().persistent());

  sqlite3* other = nullptr;  // another process holding the file
  ASSERT_EQ(sqlite3_open((d.path() / "prefs.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  game.store().setInt("earn", 1234);
  log.expectError("could not save");
  EXPECT_FALSE(game.shutdown());

  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(game.shutdown());
  auto reopened = engine::PrefStore::open(d.path());
  EXPECT_EQ(reopened->getInt("earn"), 1234);
}
