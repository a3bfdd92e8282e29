/*
 * Drives the preference store through its real SQLite file, prefs.db, in a directory of its own
 * per test. Tests mostly write through one store, let it close or have the file damaged, locked or
 * made read-only behind its back, then open a second store and compare what comes back. Closing
 * matters as much as commit(), because the store's destructor also saves pending writes. The
 * fixture captures log lines, so a test has to take the error lines it expects, and any left at
 * the end fail it. Raw SQLite connections stand in for other programs that write or lock the same
 * file.
 */
#include "engine/store/PrefStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <thread>

#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::PrefType;
using Store = engine::PrefStore;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Binary mode and a whole-file read let the tests compare files byte for byte, which is how they
// prove that a file was moved, copied or left untouched.
std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces whatever the file held. The temporary stream is closed at the end of the statement, so
// the bytes are in place before the caller goes on to open a store. The parent directory has to
// exist already.
void writeBytes(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Writes a database the way some other program would, with SQLite directly.
void writeSqlite(const fs::path& p, const char* sql) {
  sqlite3* db = nullptr;
  // ASSERT_EQ returns from this helper only. The calling test goes on with its failure recorded.
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  // SQLite allocated the message, so it has to be released with sqlite3_free, which accepts the
  // null left by a successful run.
  sqlite3_free(err);
  // Closing here means no connection or lock of this helper is still around when the test opens
  // its store.
  sqlite3_close(db);
}

// Floats are compared by bit pattern because == says -0.0f equals 0.0f and that a NaN differs from
// itself. Either would hide or invent a difference.
uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

// Each test runs in its own directory and owns the log: error lines it does not take fail it.
class PrefStore : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test processes running side by side apart, and the test name separates
    // tests within one process.
    dir_ = fs::temp_directory_path() / ("stuntline-prefs-" + std::to_string(getpid()) + "-" + info->name());
    // Clears leftovers but does not create the directory. Tests that open a store straight away
    // rely on the store to create it, while those that place files first call create_directories
    // themselves.
    fs::remove_all(dir_);
    // The sink holds a pointer to this fixture, so TearDown has to detach it before the fixture is
    // destroyed.
    engine::setLogSink([this](LogLevel level, std::string_view line) { log_.push_back({level, std::string(line)}); });
  }

  void TearDown() override {
    engine::setLogSink({});
    // Stores local to the test body are already destroyed here, so an error logged by a store's
    // final save on closing is caught too.
    EXPECT_THAT(lines(LogLevel::Error), IsEmpty()) << "unexpected error lines";
    fs::remove_all(dir_);
  }

  std::vector<std::string> lines(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& [l, text] : log_)
      if (l == level) out.push_back(text);
    return out;
  }

  std::vector<std::string> takeErrors() {
    std::vector<std::string> errors = lines(LogLevel::Error);
    // Removing what was returned makes each call report only the errors since the last one, and
    // lets TearDown pass once the expected ones are taken. Warnings stay in the log.
    std::erase_if(log_, [](const auto& line) { return line.first == LogLevel::Error; });
    return errors;
  }

  // Main files set aside as damaged, oldest name first.
  std::vector<fs::path> asideFiles() const {
    std::vector<fs::path> out;
    // Throws if dir_ does not exist, so call it only after the test or a store has created the
    // directory.
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      // The -wal and -shm companions move along with a damaged main file under the same stem.
      // Leaving them out keeps the count at one per damaged database.
      if (name.starts_with("prefs.db.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
        out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dbPath() const { return dir_ / "prefs.db"; }

  fs::path dir_;
  std::vector<std::pair<LogLevel, std::string>> log_;
};

TEST_F(PrefStore, ReadsWrittenValuesAndDefaultsOtherwise) {
  struct Case {
    const char* name;
    std::function<void(Store&)> write;
    std::optional<PrefType> type;
    int32_t i;
    float f;
    std::string s;
  };
  const Case cases[] = {
      {"never written", [](Store&) {}, std::nullopt, 0, 0.0f, ""},
      {"int", [](Store& p) { p.setInt("k", -7); }, PrefType::Int, -7, 0.0f, ""},
      {"int zero still exists", [](Store& p) { p.setInt("k", 0); }, PrefType::Int, 0, 0.0f, ""},
      {"float", [](Store& p) { p.setFloat("k", 2.5f); }, PrefType::Float, 0, 2.5f, ""},
      {"string", [](Store& p) { p.setString("k", "red"); }, PrefType::String, 0, 0.0f, "red"},
      {"empty string still exists", [](Store& p) { p.setString("k", ""); }, PrefType::String, 0, 0.0f, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is shared by the whole table, so it is emptied to make the warning count below
    // belong to this case alone.
    log_.clear();
    auto store = Store::inMemory();
    c.write(*store);
    EXPECT_EQ(store->hasKey("k"), c.type.has_value());
    EXPECT_EQ(store->typeOf("k"), c.type);
    // Reading every type twice: the wrong-type reads give defaults and one warning for the key.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(store->getInt("k"), c.i);
      EXPECT_EQ(bits(store->getFloat("k")), bits(c.f));
      EXPECT_EQ(store->getString("k"), c.s);
    }
    // With a stored value, two of the three getters mismatch in each round, so four wrong-type
    // reads must produce one warning. A key that was never written produces none, since a default
    // for a missing key is normal.
    EXPECT_THAT(lines(LogLevel::Warn), SizeIs(c.type ? 1 : 0));
  }
}

TEST_F(PrefStore, WritingAnotherTypeReplacesTypeAndValue) {
  {
    auto store = Store::open(dir_);
    store->setInt("car", 3);
    ASSERT_TRUE(store->commit());
    // The row for this key is already on disk as an integer, so the next commit has to change its
    // type there. The key "speed" below changes type before it has ever been committed.
    store->setString("car", "buggy");
    store->setFloat("speed", 1.5f);
    store->setInt("speed", 9);
    EXPECT_EQ(store->typeOf("car"), PrefType::String);
    EXPECT_EQ(store->getString("car"), "buggy");
    EXPECT_TRUE(store->commit());
    store->setInt("speed", 9);
    EXPECT_FALSE(store->hasPending()) << "rewriting the same value is not a change";
  }
  auto store = Store::open(dir_);
  EXPECT_EQ(store->typeOf("car"), PrefType::String);
  EXPECT_EQ(store->getString("car"), "buggy");
  EXPECT_EQ(store->typeOf("speed"), PrefType::Int);
  EXPECT_EQ(store->getInt("speed"), 9);
  EXPECT_EQ(store->getInt("car"), 0);
  // The integer read of "car" just above is the one wrong-type read in this test, hence one
  // warning.
  EXPECT_THAT(lines(LogLevel::Warn), SizeIs(1));
}

TEST_F(PrefStore, ValuesSurviveReopeningBitForBit) {
  using F = std::numeric_limits<float>;
  // These are values that a detour through decimal text or a double column could alter: signed
  // zero, the smallest denormal, infinities and a NaN with payload bits. SQLite, for one, stores a
  // NaN bound as a real as NULL.
  const float floats[] = {-0.0f,       0.1f,          F::denorm_min(), F::max(),
                          F::lowest(), F::infinity(), -F::infinity(),  std::bit_cast<float>(0x7fc01234u)};
  const int32_t ints[] = {std::numeric_limits<int32_t>::min(), -1, std::numeric_limits<int32_t>::max()};
  // The explicit length of 10 keeps the embedded nul and the text after it; built from the literal
  // alone, the string would end at "nul". The quote and DROP TABLE text would break a statement
  // that pasted values into its SQL.
  const std::string strings[] = {"", "Grüße, 速度", std::string("nul\0inside", 10), "'); DROP TABLE prefs; --",
                                 std::string(10000, 'x')};
  std::vector<std::pair<std::string, engine::PrefValue>> written;
  {
    auto store = Store::open(dir_);
    ASSERT_TRUE(store->persistent());
    EXPECT_EQ(store->filePath(), dbPath());
    // One counter runs through all three loops, so the keys are numbered float 0 to 7, int 8 to 10
    // and string 11 to 15. The quotes and non-ASCII letters in the key names test the keys as well
    // as the values.
    int n = 0;
    for (float f : floats) store->setFloat("float " + std::to_string(n++), f);
    for (int32_t i : ints) store->setInt("int'\"; " + std::to_string(n++), i);
    for (const auto& s : strings) store->setString("string ключ " + std::to_string(n++), s);
    ASSERT_TRUE(store->commit());
    store->setInt("written just before quitting", 5);  // the destructor commits it
    // Taken while the last write is still pending, so the snapshot has 17 entries, and the
    // reopened store matches it only if the destructor saved that write.
    written = store->all();
  }
  auto store = Store::open(dir_);
  const auto read = store->all();
  // Has to stop the test on a mismatch, because the loop indexes both lists with the same k.
  // Comparing by position also requires all() to return the same order after a reopen.
  ASSERT_EQ(read.size(), written.size());
  for (size_t k = 0; k < read.size(); ++k) {
    SCOPED_TRACE(written[k].first);
    EXPECT_EQ(read[k].first, written[k].first);
    EXPECT_EQ(read[k].second.type, written[k].second.type);
    EXPECT_EQ(read[k].second.i, written[k].second.i);
    EXPECT_EQ(bits(read[k].second.f), bits(written[k].second.f));
    EXPECT_EQ(read[k].second.s, written[k].second.s);
  }
}

TEST_F(PrefStore, AKilledProcessKeepsCommittedFramesAndLosesTheRest) {
  // The fork comes before the parent opens a store, so no SQLite connection is carried across it,
  // which SQLite does not allow.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    auto store = Store::open(dir_);
    for (int k = 0; k < 5; ++k) store->setInt("frame1." + std::to_string(k), 100 + k);
    // The child leaves through _exit so that it never returns into the test runner and runs the
    // fixture's teardown or the remaining tests a second time.
    if (!store->commit()) _exit(2);
    store->setInt("frame1.0", -1);
    store->setString("frame2.name", "lost");
    store->setFloat("frame2.speed", 3.0f);
    // SIGKILL cannot be caught, so the store's destructor does not get to save the three writes
    // above. Should raise fail, the _exit after it makes the parent's signal check fail.
    raise(SIGKILL);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

  auto store = Store::open(dir_);
  // The key frame1.0 must read 100, not -1: its overwrite was made after the commit and died with
  // the process.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(store->getInt("frame1." + std::to_string(k)), 100 + k);
  EXPECT_FALSE(store->hasKey("frame2.name"));
  EXPECT_FALSE(store->hasKey("frame2.speed"));
  EXPECT_THAT(store->all(), SizeIs(5));
}

TEST_F(PrefStore, BadFilesAreMovedAsideIntactAndTheStoreStartsFresh) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& db)> make;
  };
  const Case cases[] = {
      {"garbage bytes with a stale wal",
       [](const fs::path& db) {
         std::string junk;
         for (int k = 0; k < 512; ++k) junk += "not a db";
         writeBytes(db, junk);
         // The path is copied before += because the operator changes its left side in place, and
         // db must keep naming the main file.
         writeBytes(fs::path(db) += "-wal", "stale wal");
       }},
      {"another program's database",
       [](const fs::path& db) {
         writeSqlite(db,
                     "CREATE TABLE scores(name TEXT, points INTEGER);"
                     "INSERT INTO scores VALUES('ann', 12);");
       }},
      {"prefs table of another layout",
       [](const fs::path& db) {
         writeSqlite(db,
                     "CREATE TABLE prefs(key TEXT, value TEXT);"
                     "INSERT INTO prefs VALUES('coins', '12');");
       }},
      {"our file with a page overwritten",
       [](const fs::path& db) {
         {
           // The inner scope closes the store, which saves the 50 keys, before the file is
           // damaged. Damage done while it was open could be overwritten by that save.
           auto store = Store::open(db.parent_path());
           for (int k = 0; k < 50; ++k) store->setInt("coins" + std::to_string(k), k);
         }
         // Opening for both reading and writing keeps the existing contents; output mode alone
         // would truncate the file. Bytes 4096 to 8191 are replaced and the first 4096, with
         // SQLite's file header, stay valid, so the damage lies deeper than the header.
         std::fstream f(db, std::ios::binary | std::ios::in | std::ios::out);
         f.seekp(4096);  // the prefs table's first page
         f << std::string(4096, '\xab');
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty directory, so exactly one set-aside file and one error line
    // can be expected of it.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.make(dbPath());
    std::map<std::string, std::string> before;
    // The snapshot is taken before the store touches anything and keyed by suffix, with the empty
    // suffix for the main file. Whichever companions exist must turn up later beside the set-aside
    // file with the same bytes.
    for (const char* suffix : {"", "-wal", "-shm"})
      if (fs::exists(fs::path(dbPath()) += suffix)) before[suffix] = readBytes(fs::path(dbPath()) += suffix);

    {
      auto store = Store::open(dir_);
      EXPECT_TRUE(store->persistent());
      EXPECT_THAT(store->all(), IsEmpty());
      store->setInt("fresh", 1);
    }
    const auto errors = takeErrors();
    const auto aside = asideFiles();
    ASSERT_THAT(aside, SizeIs(1));
    ASSERT_THAT(errors, SizeIs(1));
    EXPECT_THAT(errors[0], HasSubstr(dbPath().string()));
    EXPECT_THAT(errors[0], HasSubstr(aside[0].string()));
    for (const auto& [suffix, bytes] : before)
      EXPECT_EQ(readBytes(fs::path(aside[0]) += suffix), bytes) << "file" << suffix;

    // The value was never committed explicitly, so this also shows that the replacement database
    // is saved on closing and opens without a new complaint.
    EXPECT_EQ(Store::open(dir_)->getInt("fresh"), 1);
    EXPECT_THAT(takeErrors(), IsEmpty());
  }
}

TEST_F(PrefStore, DamagedFilesAreNeverOverwritten) {
  fs::create_directories(dir_);
  const std::string junk[] = {"first bad file", "second bad file"};
  for (const auto& bytes : junk) {
    writeBytes(dbPath(), bytes);
    // The returned store is destroyed at the end of the statement, so the next round writes its
    // junk over a closed file.
    Store::open(dir_);
  }
  EXPECT_THAT(takeErrors(), SizeIs(2));
  const auto aside = asideFiles();
  ASSERT_THAT(aside, SizeIs(2));
  // Compared as a set because the test does not depend on which of the two names sorts first. A
  // second file reusing the first one's name would leave just one entry.
  std::set<std::string> kept{readBytes(aside[0]), readBytes(aside[1])};
  EXPECT_EQ(kept, (std::set<std::string>{junk[0], junk[1]}));
}

TEST_F(PrefStore, UnwritableDirectoryGivesAWorkingStoreThatSaysItSavesNothing) {
  fs::create_directories(dir_);
  writeBytes(dir_ / "file", "a regular file");
  // A path below a regular file cannot be created by any user. Permission bits would not do here,
  // since root ignores them.
  const fs::path dir = dir_ / "file" / "prefs";

  auto store = Store::open(dir);
  EXPECT_FALSE(store->persistent());
  const auto errors = takeErrors();
  ASSERT_THAT(errors, SizeIs(1));
  EXPECT_THAT(errors[0], HasSubstr(dir.string()));

  store->setString("name", "kit");
  // The error line was already taken above, so if this commit or the closing store logged another
  // error, TearDown would fail the test.
  EXPECT_FALSE(store->commit()) << "a change that reached no disk is not saved";
  EXPECT_TRUE(store->hasPending());
  EXPECT_THAT(store->notSavingReason(), HasSubstr(dir.string()));
  EXPECT_EQ(store->getString("name"), "kit");
  EXPECT_EQ(readBytes(dir_ / "file"), "a regular file");
}

TEST_F(PrefStore, AFailedCommitKeepsTheWritesAndRetries) {
  auto store = Store::open(dir_);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once without changing data, so the store's next
  // write meets a locked database.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  EXPECT_TRUE(store->commit()) << "nothing pending must not touch the locked file";
  store->setInt("coins", 10);
  store->setInt("level", 2);
  EXPECT_FALSE(store->commit());
  EXPECT_FALSE(store->commit());
  EXPECT_TRUE(store->hasPending());
  const auto errors = takeErrors();
  ASSERT_THAT(errors, SizeIs(1)) << "a lasting failure is reported once";
  EXPECT_THAT(errors[0], HasSubstr(dbPath().string()));
  EXPECT_THAT(errors[0], HasSubstr("locked"));

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(store->commit());
  EXPECT_FALSE(store->hasPending());
  // The first store is closed before the second opens, so the values checked below come from the
  // file and not from its memory.
  store.reset();
  store = Store::open(dir_);
  EXPECT_EQ(store->getInt("coins"), 10);
  EXPECT_EQ(store->getInt("level"), 2);
}

// A save the player already has, as this build writes it.
std::map<std::string, int32_t> seedProgress(const fs::path& dir) {
  const std::map<std::string, int32_t> progress = {
      {"earn", 4321}, {"TotalStars", 27}, {"Score", 990}, {"UnlockVehical3", 1}, {"TutStates", 16}};
  // The store closes when the function returns, so callers may change or lock the file straight
  // away. The string key is not in the returned map, and tests that care about it check it
  // separately.
  auto store = Store::open(dir);
  for (const auto& [key, value] : progress) store->setInt(key, value);
  store->setString("CarColor3", "#ff8800");
  // An ASSERT macro cannot be used here, because it needs a function that returns void.
  EXPECT_TRUE(store->commit());
  return progress;
}

void execSql(const fs::path& db, const std::string& sql) { writeSqlite(db, sql.c_str()); }

TEST_F(PrefStore, UnreadableRowsAreSkippedOneByOneAndTheRestIsKept) {
  struct Case {
    const char* name;
    std::string sql;               // done to the seeded save by another program
    const char* key;               // the row it touches
    std::optional<int32_t> reads;  // what the key reads afterwards (nothing: the row is dropped)
    bool logsTheKey;
  };
  // The out-of-range case uses 4294967296, which is 2 to the power 32: cut down to 32 bits it
  // would pass as a believable 0, so it has to be rejected before narrowing. The decimal text '
  // 4321' has a leading space and must still read as 4321. That case and the missing meta table
  // are mended without an error line, yet still get a copy of the original.
  const Case cases[] = {
      {"unknown type code", "UPDATE prefs SET type = 7 WHERE key = 'TotalStars'", "TotalStars", std::nullopt, true},
      {"text where an integer belongs", "UPDATE prefs SET ival = 'lots' WHERE key = 'TotalStars'", "TotalStars",
       std::nullopt, true},
      {"integer out of range", "UPDATE prefs SET ival = 4294967296 WHERE key = 'TotalStars'", "TotalStars",
       std::nullopt, true},
      {"type code as text", "UPDATE prefs SET type = 'int' WHERE key = 'TotalStars'", "TotalStars", std::nullopt, true},
      {"integer stored as decimal text", "UPDATE prefs SET ival = NULL, sval = ' 4321' WHERE key = 'earn'", "earn",
       4321, false},
      {"string row without text", "UPDATE prefs SET type = 2 WHERE key = 'TotalStars'", "TotalStars", std::nullopt,
       true},
      {"missing meta table", "DROP TABLE meta", "earn", 4321, false},
      // Named by its rowid when dropped: no text key matches it.
      {"key that is not text", "UPDATE prefs SET key = CAST('TotalStars' AS BLOB) WHERE key = 'TotalStars'",
       "TotalStars", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    const auto progress = seedProgress(dir_);
    execSql(dbPath(), c.sql);
    // Read after the other connection has closed and before the store opens, so these are the
    // bytes the set-aside copy has to match.
    const std::string original = readBytes(dbPath());
    {
      auto store = Store::open(dir_);
      EXPECT_TRUE(store->persistent());
      for (const auto& [key, value] : progress) {
        if (key == c.key) continue;
        EXPECT_EQ(store->getInt(key), value) << key;
      }
      EXPECT_EQ(store->getString("CarColor3"), "#ff8800");
      EXPECT_EQ(store->hasKey(c.key), c.reads.has_value());
      if (c.reads) {
        EXPECT_EQ(store->getInt(c.key), *c.reads);
      }
      // Writing an unrelated key makes the store save into the damaged file, which is the moment
      // the original must already have been copied.
      store->setInt("Quality", 2);
      EXPECT_TRUE(store->commit());
    }
    const auto errors = takeErrors();
    if (c.logsTheKey) {
      ASSERT_THAT(errors, SizeIs(1)) << "each bad key once";
      EXPECT_THAT(errors[0], HasSubstr(dbPath().string()));
      EXPECT_THAT(errors[0], HasSubstr(c.key));
    } else {
      EXPECT_THAT(errors, IsEmpty());
    }

    std::vector<fs::path> copies;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().starts_with("prefs.db.before-repair-") && !e.path().string().ends_with("-wal"))
        copies.push_back(e.path());
    ASSERT_THAT(copies, SizeIs(1)) << "the original is copied aside before the first write";
    EXPECT_EQ(readBytes(copies[0]), original);

    // Repaired for good: the next start finds nothing to complain about and the same keys.
    auto again = Store::open(dir_);
    EXPECT_THAT(takeErrors(), IsEmpty());
    EXPECT_EQ(again->hasKey(c.key), c.reads.has_value());
    if (c.reads) {
      EXPECT_EQ(again->getInt(c.key), *c.reads);
    }
    // The mended row must now be stored as a real integer. A dropped row must be gone from the
    // file and not merely skipped again, which would have logged a second error.
    EXPECT_EQ(again->typeOf(c.key), c.reads ? std::optional(PrefType::Int) : std::nullopt);
    EXPECT_EQ(again->getInt("Quality"), 2);
  }
}

TEST_F(PrefStore, ASaveFromANewerVersionIsPlayedOnAndNeverWritten) {
  const auto progress = seedProgress(dir_);
  // Three signs of a later format at once: a higher schema version, an extra column and a row with
  // an unfamiliar type code. The odd row must not get an error line of its own, since just one
  // line, about the version, is expected below.
  execSql(dbPath(),
          "UPDATE meta SET value = 2 WHERE name = 'schema_version';"
          "ALTER TABLE prefs ADD COLUMN owner TEXT;"
          "INSERT INTO prefs(key, type, ival) VALUES('HoverBoard', 9, 1);");
  // Compared again after the store has closed with changes still pending, so the save in its
  // destructor must leave the file alone too.
  const std::string before = readBytes(dbPath());
  {
    auto store = Store::open(dir_);
    EXPECT_FALSE(store->persistent());
    for (const auto& [key, value] : progress) EXPECT_EQ(store->getInt(key), value) << key;
    store->setInt("earn", 5000);
    EXPECT_FALSE(store->commit());
    EXPECT_TRUE(store->hasPending());
    EXPECT_EQ(store->getInt("earn"), 5000);
  }
  const auto errors = takeErrors();
  ASSERT_THAT(errors, SizeIs(1));
  EXPECT_THAT(errors[0], HasSubstr(dbPath().string()));
  EXPECT_THAT(errors[0], HasSubstr("newer version"));
  EXPECT_EQ(readBytes(dbPath()), before);
  std::error_code ec;
  // With an error code passed, a missing file sets ec instead of throwing. Either no -wal file or
  // an empty one is accepted.
  const uintmax_t walBytes = fs::file_size(fs::path(dbPath()) += "-wal", ec);
  EXPECT_TRUE(ec || walBytes == 0) << "nothing was logged to be written";
}

TEST_F(PrefStore, ASaveLockedByAnotherProgramIsPlayedOnAndSavedOnceItIsFree) {
  const auto progress = seedProgress(dir_);
  sqlite3* other = nullptr;  // another copy of the game, in the middle of a long write
  ASSERT_EQ(sqlite3_open(dbPath().c_str(), &other), SQLITE_OK);
  // In SQLite's write-ahead mode this lock stops other writers but still lets readers in. The
  // later test that shuts out readers as well therefore sets the locking mode too.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  auto store = Store::open(dir_);
  // With no wait between retries, each commit below is a real attempt, and the first one after the
  // lock goes must succeed without any sleeping.
  store->setRetryInterval(std::chrono::milliseconds(0));
  EXPECT_FALSE(store->persistent());
  for (const auto& [key, value] : progress) EXPECT_EQ(store->getInt(key), value) << key;
  auto errors = takeErrors();
  ASSERT_THAT(errors, SizeIs(1));
  EXPECT_THAT(errors[0], HasSubstr(dbPath().string()));
  EXPECT_THAT(errors[0], HasSubstr("locked"));

  store->setInt("earn", 4400);
  // Ten failed commits share 40 milliseconds, about 4 each, so even a short busy wait per attempt
  // would push the total over the limit.
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < 10; ++frame) EXPECT_FALSE(store->commit());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40))
      << "a retry must not wait for the lock inside a frame";
  EXPECT_THAT(takeErrors(), IsEmpty()) << "the open said it once";

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  store->setInt("TotalStars", 28);
  // This one commit must carry both the new star count and the earn value that was refused while
  // the file was locked.
  EXPECT_TRUE(store->commit());
  EXPECT_TRUE(store->persistent());
  EXPECT_FALSE(store->hasPending());
  store.reset();
  auto reopened = Store::open(dir_);
  EXPECT_EQ(reopened->getInt("earn"), 4400);
  EXPECT_EQ(reopened->getInt("TotalStars"), 28);
  EXPECT_EQ(reopened->getInt("UnlockVehical3"), 1);
}

// Run in a child as a user that file permissions bind (root ignores them), which makes the
// folder read-only, plays, and gives the folder back mid-run. Exit code: the first check that failed.
TEST_F(PrefStore, AReadOnlyFolderIsPlayedOnAndSavedFromTheFirstCommitAfterItTakesWritesAgain) {
  seedProgress(dir_);
  constexpr uid_t kNobody = 65534;
  // Only a file's owner or root may change its mode, so the folder and the save are handed to the
  // user the child is about to become. When the tests do not run as root, the current user already
  // owns them.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
    for (const auto& e : fs::directory_iterator(dir_)) ASSERT_EQ(chown(e.path().c_str(), kNobody, kNobody), 0);
  }
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The child has its own copy of the fixture, so its log lines could not reach the parent's
    // checks anyway. The error expected from the read-only folder is simply dropped.
    engine::setLogSink([](LogLevel, std::string_view) {});
    // The group has to change first: once the user id is given up, the process no longer has the
    // right to change its group.
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(10);
    // The save file itself stays writable, but no new file can be created in the folder, and
    // SQLite needs to create its journal or log files there.
    if (chmod(dir_.c_str(), 0555) != 0) _exit(11);
    auto store = Store::open(dir_);
    store->setRetryInterval(std::chrono::milliseconds(0));
    if (store->persistent()) _exit(12);
    if (store->getInt("earn") != 4321 || store->getInt("TutStates") != 16) _exit(13);
    store->setInt("earn", 4400);
    if (store->commit()) _exit(14);
    if (chmod(dir_.c_str(), 0755) != 0) _exit(15);
    store->setInt("TotalStars", 28);
    if (!store->commit() || !store->persistent() || store->hasPending()) _exit(16);
    // Leaving this way skips the store's destructor, so the values the parent reads below were
    // saved by the commit itself.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed check number " << WEXITSTATUS(status);
  auto store = Store::open(dir_);
  EXPECT_EQ(store->getInt("earn"), 4400) << "written while the folder was read-only, saved after";
  EXPECT_EQ(store->getInt("TotalStars"), 28);
  EXPECT_EQ(store->getInt("UnlockVehical3"), 1);
}

// Locked even against readers: the keys on disk are shown, nothing is written while the lock
// lasts, and the first commit after it goes reads the file again, so what the other program wrote
// meanwhile is kept and a first-run value this run gave a key it could not see never replaces it.
TEST_F(PrefStore, ASaveLockedEvenAgainstReadersIsShownAndSavedOnceFreeWithoutFirstRunValuesOverIt) {
  const auto progress = seedProgress(dir_);
  sqlite3* other = nullptr;  // a program that keeps the file to itself, readers included
  ASSERT_EQ(sqlite3_open(dbPath().c_str(), &other), SQLITE_OK);
  // The insert stays uncommitted while the lock is held, so the store can see the seeded keys but
  // not CarColor5.
  ASSERT_EQ(sqlite3_exec(other,
                         "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;"
                         "INSERT INTO prefs(key, type, sval) VALUES('CarColor5', 2, '#00ff00')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  {
    auto store = Store::open(dir_);
    store->setRetryInterval(std::chrono::milliseconds(0));
    EXPECT_FALSE(store->persistent());
    for (const auto& [key, value] : progress) EXPECT_EQ(store->getInt(key), value) << key;
    EXPECT_THAT(store->notSavingReason(), HasSubstr("locked"));
    EXPECT_FALSE(store->hasKey("CarColor5"));
    store->setString("CarColor5", "#ffffff");  // the first-run paint of a key this run cannot see
    // The file already showed this key as 4321, so the new value is a deliberate change and must
    // win. CarColor5 was absent when it was set, so the value found in the file later wins
    // instead.
    store->setInt("earn", 5000);               // the player's own change
    EXPECT_FALSE(store->commit());
    EXPECT_FALSE(store->commit()) << "retried at every commit while locked";

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    // In exclusive locking mode a COMMIT ends the transaction but keeps the file lock. Closing the
    // connection is what releases it.
    sqlite3_close(other);
    EXPECT_TRUE(store->commit());
    EXPECT_TRUE(store->persistent());
    EXPECT_EQ(store->notSavingReason(), "");
    EXPECT_EQ(store->getString("CarColor5"), "#00ff00") << "the save's value, read again";
    EXPECT_EQ(store->getInt("earn"), 5000);
  }
  const auto errors = takeErrors();
  // One line covers the failed open and both refused commits.
  ASSERT_THAT(errors, SizeIs(1));
  EXPECT_THAT(errors[0], HasSubstr(dbPath().string()));
  EXPECT_THAT(errors[0], HasSubstr("locked"));
  auto reopened = Store::open(dir_);
  EXPECT_EQ(reopened->getInt("earn"), 5000);
  EXPECT_EQ(reopened->getString("CarColor5"), "#00ff00");
  EXPECT_EQ(reopened->getInt("TutStates"), 16);
}

TEST_F(PrefStore, ADirectoryWhereTheSaveShouldBeIsLeftAlone) {
  // Creates prefs.db itself as a directory, with content inside that would show whether it was
  // moved or cleared.
  fs::create_directories(dbPath() / "keep");
  writeBytes(dbPath() / "keep" / "note", "mine");
  {
    auto store = Store::open(dir_);
    EXPECT_FALSE(store->persistent());
    store->setInt("earn", 500);
    EXPECT_FALSE(store->commit());
  }
  const auto errors = takeErrors();
  ASSERT_THAT(errors, SizeIs(1));
  EXPECT_THAT(errors[0], HasSubstr(dbPath().string()));
  EXPECT_THAT(errors[0], HasSubstr("directory"));
  EXPECT_EQ(readBytes(dbPath() / "keep" / "note"), "mine");
  // Unlike a damaged file, a directory is not renamed out of the way, and the store closing with a
  // pending write must not change that.
  EXPECT_THAT(asideFiles(), IsEmpty());
}

}  // namespace
