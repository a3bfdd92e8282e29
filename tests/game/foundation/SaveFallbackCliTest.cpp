// A player's save in every state the folder around it can be in, played by the real binary:
// each run must show the player's progress in its state dump, say what is wrong, and exit with
// the truth (0 when the run's changes were saved, 4 when they could not be).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/store/PrefStore.h"
#include "tests/support/Harness.h"
#include "tests/support/RunBinary.h"

namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void sql(const fs::path& db, const char* text) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(h, text, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(h);
}

// Coins, stars, score, a bought car and a finished tutorial.
const std::map<std::string, int> kProgress = {
    {"earn", 4321}, {"TotalStars", 27}, {"Score", 990}, {"UnlockVehical3", 1}, {"TutStates", 16}};

void seed(const fs::path& dir) {
  testkit::LogCapture quiet;
  auto store = engine::PrefStore::open(dir);
  for (const auto& [key, value] : kProgress) store->setInt(key, value);
  ASSERT_TRUE(store->commit());
}

struct Case {
  const char* name;
  std::function<void(const fs::path& dir)> prepare;  // after seeding
  testkit::RunOptions run;
  const char* lock;  // what another program holding the file has done, or nullptr
  int exitCode;
  const char* says;                  // in the log of the run
  std::vector<std::string> keeps;    // progress keys the dump still shows
  std::map<std::string, int> reads;  // other keys and what they read
  // Mends the fault after the run (the lock, if any, is gone by then); the next run must save.
  std::function<void(const fs::path& dir)> mend = {};
};

const char* kLocked = "BEGIN EXCLUSIVE";
const char* kLockedAgainstReaders =
    "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET ival = ival WHERE key = 'earn'";

std::set<std::string> companions(const fs::path& dir) {
  std::set<std::string> out;
  for (const char* c : {"prefs.db-wal", "prefs.db-shm", "prefs.db-journal"})
    if (fs::exists(dir / c)) out.insert(c);
  return out;
}

TEST(SaveFallbackCli, EveryReadableSaveIsPlayedOnAndTheExitCodeSaysWhetherItWasSaved) {
  const std::vector<std::string> all = {"earn", "TotalStars", "Score", "UnlockVehical3", "TutStates"};
  testkit::RunOptions asNobody;
  asNobody.asOtherUser = true;
  testkit::RunOptions fullDisk;
  fullDisk.fileSizeLimit = 2048;  // smaller than one page of the write-ahead log
  const fs::path db = "prefs.db";
  const Case cases[] = {
      {"healthy save", {}, {}, nullptr, 0, "scene \"Main\" loaded", all, {}},
      {"read-only folder",
       [](const fs::path& d) { fs::permissions(d, fs::perms(0555)); },
       asNobody,
       nullptr,
       4,
       "cannot write",
       all,
       {},
       [](const fs::path& d) { fs::permissions(d, fs::perms(0755)); }},
      {"read-only file",
       [](const fs::path& d) { fs::permissions(d / "prefs.db", fs::perms(0444)); },
       asNobody,
       nullptr,
       4,
       "read-only",
       all,
       {},
       [](const fs::path& d) { fs::permissions(d / "prefs.db", fs::perms(0644)); }},
      {"locked by another program", {}, {}, kLocked, 4, "locked", all, {}, [](const fs::path&) {}},
      {"locked even against readers", {}, {}, kLockedAgainstReaders, 4, "locked", all, {}, [](const fs::path&) {}},
      {"full disk", {}, fullDisk, nullptr, 4, "cannot write", all, {}},
      {"one bad row",
       [](const fs::path& d) { sql(d / "prefs.db", "UPDATE prefs SET type = 7 WHERE key = 'TotalStars'"); },
       {},
       nullptr,
       0,
       "TotalStars",
       {"earn", "Score", "UnlockVehical3", "TutStates"},
       {}},
      {"an int kept as text",
       [](const fs::path& d) { sql(d / "prefs.db", "UPDATE prefs SET ival = NULL, sval = '4321' WHERE key = 'earn'"); },
       {},
       nullptr,
       0,
       "scene \"Main\" loaded",
       all,
       {}},
      {"no meta table",
       [](const fs::path& d) { sql(d / "prefs.db", "DROP TABLE meta"); },
       {},
       nullptr,
       0,
       "scene \"Main\" loaded",
       all,
       {}},
      {"newer schema",
       [](const fs::path& d) { sql(d / "prefs.db", "UPDATE meta SET value = 3 WHERE name = 'schema_version'"); },
       {},
       nullptr,
       4,
       "newer version",
       all,
       {}},
      // Nothing to read: first-run values, and the directory stays as it was.
      {"directory in place",
       [](const fs::path& d) {
         fs::remove(d / "prefs.db");
         fs::create_directories(d / "prefs.db" / "photos");
       },
       {},
       nullptr,
       4,
       "is a directory",
       {},
       {{"earn", 500}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempDir t;
    const fs::path dir = t.path() / "data";
    seed(dir);
    if (c.run.asOtherUser) testkit::giveToOtherUser(dir);
    if (c.prepare) c.prepare(dir);
    const std::string before = fs::is_regular_file(dir / db) ? readBytes(dir / db) : "";
    const auto companionsBefore = companions(dir);

    sqlite3* other = nullptr;
    if (c.lock) {
      ASSERT_EQ(sqlite3_open((dir / db).c_str(), &other), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(other, c.lock, nullptr, nullptr, nullptr), SQLITE_OK);
    }
    const testkit::RunResult r = testkit::runStuntline(
        // The save's notes are info lines: the terminal shows them when asked.
        {"--headless", "--scene", "Main", "--seconds", "1", "--data-dir", dir.string(), "--dump-state", "-",
         "--log-level", "info"},
        c.run);
    if (other) {
      sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(other);
    }
    fs::permissions(dir, fs::perms(0755));

    EXPECT_EQ(r.code, c.exitCode) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    const size_t notSaved = r.err.find("this run's changes were not saved: " + (dir / db).string());
    EXPECT_EQ(notSaved != std::string::npos, c.exitCode == 4) << r.err;
    nlohmann::json dump;
    try {
      dump = nlohmann::json::parse(r.out);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "no state dump: " << e.what() << "\n" << r.out << r.err;
      continue;
    }
    EXPECT_EQ(dump["activeScene"], "Main");
    for (const std::string& key : c.keeps) {
      EXPECT_EQ(dump["keys"][key]["type"], "int") << key;
      EXPECT_EQ(dump["keys"][key]["value"], kProgress.at(key)) << key;
    }
    for (const auto& [key, value] : c.reads) EXPECT_EQ(dump["keys"][key]["value"], value) << key;
    if (c.exitCode == 4 && !before.empty()) {
      EXPECT_EQ(readBytes(dir / db), before) << "a save this run could not write is left byte for byte";
    }
    if (std::string(c.name) == "directory in place") {
      EXPECT_TRUE(fs::is_directory(dir / db / "photos"));
    }
    // (A full disk is a writing run: its log files are its own, made before the disk filled.)
    if (c.exitCode == 4 && c.run.fileSizeLimit < 0) {
      EXPECT_EQ(companions(dir), companionsBefore) << "a run that could not save leaves no log files behind";
    }
    if (c.mend) {
      // The fault mended, the very next run saves: its first-run keys land beside the progress.
      c.mend(dir);
      const testkit::RunResult healed =
          testkit::runStuntline({"--headless", "--scene", "Main", "--seconds", "1", "--data-dir", dir.string()}, c.run);
      EXPECT_EQ(healed.code, 0) << healed.err;
      fs::permissions(dir, fs::perms(0755));
      testkit::LogCapture quiet;
      auto store = engine::PrefStore::open(dir);
      EXPECT_TRUE(store->hasKey("Music")) << "written by the mended run";
      for (const std::string& key : all) EXPECT_EQ(store->getInt(key), kProgress.at(key)) << key;
    }
  }
}

}  // namespace
