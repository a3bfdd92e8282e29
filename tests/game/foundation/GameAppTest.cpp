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
  // The store has to open normally before the lock is taken, so that the failure happens at the
  // save and not at the start.
  ASSERT_TRUE(game.store().persistent());

  sqlite3* other = nullptr;  // another process holding the file
  ASSERT_EQ(sqlite3_open((d.path() / "prefs.db").c_str(), &other), SQLITE_OK);
  // An exclusive transaction keeps every other connection from writing until it ends, so the
  // shutdown below cannot save.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  game.store().setInt("earn", 1234);
  log.expectError("could not save");
  EXPECT_FALSE(game.shutdown());

  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The same app object is shut down again without setting the value a second time, so 1234 must
  // have survived the failed attempt in memory.
  EXPECT_TRUE(game.shutdown());
  auto reopened = engine::PrefStore::open(d.path());
  EXPECT_EQ(reopened->getInt("earn"), 1234);
}

TEST(GameApp, ASaveLockedAtStartIsWrittenAtShutdownOnceTheLockIsGone) {
  testkit::LogCapture log;
  testkit::TempDir d;
  {
    // There is no explicit commit: the store goes out of scope before the lock is taken, and 4321
    // must be on disk by then for the check further down.
    auto seed = engine::PrefStore::open(d.path());
    seed->setInt("earn", 4321);
  }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((d.path() / "prefs.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  app::AppOptions o;
  o.headless = true;
  o.dataDir = d.path();
  o.assetDir = STUNTLINE_SOURCE_DIR "/assets";
  log.expectError("cannot write");
  // Built while the lock is held, unlike in the test above, so the store starts out unable to save
  // yet must still read the old value.
  app::GameApp game(o);
  EXPECT_FALSE(game.store().persistent());
  EXPECT_EQ(game.store().getInt("earn"), 4321);
  game.store().setInt("earn", 4331);
  // The commit fails but 4331 stays pending, to be written by the shutdown.
  EXPECT_FALSE(game.store().commit());

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Well inside the retry interval: quitting does not wait for it.
  EXPECT_TRUE(game.shutdown());
  EXPECT_EQ(engine::PrefStore::open(d.path())->getInt("earn"), 4331);
}
