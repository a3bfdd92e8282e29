/*
 * Keeps leaderboard scores and achievement progress in a SQLite database, on disk when possible
 * and in memory otherwise. Opening goes in stages: make the folder, inspect an existing file over
 * a separate read-only connection, move a damaged one aside, then open for writing and create the
 * tables. A failure along the way is logged and falls back to a memory database. After that, the
 * methods share the one connection opened here, each preparing its own statements; writes report
 * errors as text, while reads answer failure with an empty result.
 */
#include "engine/sdk/services/ServicesStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/store/private/PrefFile.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Stamped into meta by open() and compared by inspect(). Raising it makes files stamped 1 count as
// damaged, so they would be moved aside unless a migration is added.
constexpr int kSchemaVersion = 1;
// Runs on each open, hence IF NOT EXISTS throughout. inspect() names these three tables, so a
// renamed or added one must be matched there. The index lets best() find a board's top score
// without scanning every row.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY, value);"
    "CREATE TABLE IF NOT EXISTS scores(id INTEGER PRIMARY KEY AUTOINCREMENT, leaderboard TEXT NOT NULL,"
    " score INTEGER NOT NULL, posted_at INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS scores_by_board ON scores(leaderboard, score);"
    "CREATE TABLE IF NOT EXISTS achievements(id TEXT PRIMARY KEY, progress REAL NOT NULL,"
    " unlocked_at INTEGER, updated_at INTEGER NOT NULL);";

struct Stmt {
  sqlite3_stmt* s = nullptr;
  // A failed prepare leaves s null, so callers test the object before they bind or step.
  // Finalizing null does nothing, which lets early returns skip any cleanup.
  Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
  ~Stmt() { sqlite3_finalize(s); }
  explicit operator bool() const { return s != nullptr; }
};

// Damaged lets open() move the file away and start again; Unusable makes it leave the file alone
// and run from memory.
enum class Fault { None, Damaged, Unusable };
struct Check {
  Fault fault = Fault::None;
  std::string reason;
};

Check fromSqlite(sqlite3* db, int rc) {
  std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  // Extended codes keep the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff gives
  // 11, SQLITE_CORRUPT.
  const int primary = rc & 0xff;
  // Only these say the bytes are bad; permissions, locks and I/O say nothing about the file.
  if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return {Fault::Damaged, msg};
  return {Fault::Unusable, msg};
}

// Looks at an existing file through a read-only connection, so a file that is not ours
// is left as it was found.
Check inspect(const fs::path& path) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  // Closes the connection on each return path, so no handle is left on the file when open() goes
  // on to rename it. A handle may exist even when opening failed.
  struct Closer {
    sqlite3* db;
    ~Closer() { sqlite3_close_v2(db); }
  } closer{db};
  if (rc != SQLITE_OK) return fromSqlite(db, rc);

  std::vector<std::string> tables;
  {
    // The name filter skips SQLite's own tables, such as sqlite_sequence, which AUTOINCREMENT
    // creates. SQLite opens files lazily, so a file that is not a database is usually first
    // noticed by this query, not by the open above.
    Stmt st(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
    if (!st) return fromSqlite(db, sqlite3_errcode(db));
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
      tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)));
    // The loop also ends on an error; without this test a partly read table list would be judged
    // as complete.
    if (rc != SQLITE_DONE) return fromSqlite(db, rc);
  }
  if (tables.empty()) return {};  // an empty file: ours to fill
  for (const char* t : {"meta", "scores", "achievements"})
    if (std::find(tables.begin(), tables.end(), t) == tables.end())
      return {Fault::Damaged, std::string("no ") + t + " table"};

  {
    Stmt st(db, "SELECT value FROM meta WHERE name = 'schema_version'");
    if (!st) return fromSqlite(db, sqlite3_errcode(db));
    rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) return {Fault::Damaged, "no schema version"};
    // A value that is not numeric reads as 0 and so counts as damaged. With version 1 known, a
    // stored 2 leaves the file in place, while a stored 0 gets it moved aside.
    const long long v = sqlite3_column_int64(st.s, 0);
    // A newer game wrote it: not ours to overwrite.
    if (v > kSchemaVersion)
      return {Fault::Unusable, "schema version " + std::to_string(v) + " is newer than this game's"};
    if (v != kSchemaVersion) return {Fault::Damaged, "schema version " + std::to_string(v)};
  }
  {
    // The argument 1 stops the check at the first problem; a sound database gives the single row
    // "ok".
    Stmt st(db, "PRAGMA integrity_check(1)");
    if (!st) return fromSqlite(db, sqlite3_errcode(db));
    rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW) return fromSqlite(db, rc);
    std::string result = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
    // The reason ends up in a log line, so a report over several lines is joined into one.
    std::replace(result.begin(), result.end(), '\n', ' ');
    if (result != "ok") return {Fault::Damaged, "integrity check failed: " + result};
  }
  return {};
}

}  // namespace

std::unique_ptr<ServicesStore> ServicesStore::open(const fs::path& dir) {
  std::unique_ptr<ServicesStore> store(new ServicesStore());
  // An empty path means memory from here on; each failure below clears it to choose that.
  fs::path path;
  if (!dir.empty()) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    path = dir / kFileName;
    if (ec || !fs::is_directory(dir, ec)) {
      logError("game services: cannot create ", dir, "; scores and achievements are kept for this run only");
      path.clear();
    } else if (fs::exists(path, ec)) {
      const Check check = inspect(path);
      if (check.fault == Fault::Unusable) {
        logError("game services: cannot use ", path, " (", check.reason,
                 "); it is left as it is and this run's scores and achievements are not saved");
        path.clear();
      } else if (check.fault == Fault::Damaged) {
        std::string error;
        // Also moves the -wal and -shm companions, which belong to the old file and must not be
        // found beside the fresh one.
        const fs::path aside = preffile::moveAside(path, error, "game services");
        if (aside.empty()) {
          logError("game services: ", path, " is damaged (", check.reason, ") and could not be moved aside (", error,
                   "); this run's scores and achievements are not saved");
          path.clear();
        } else {
          logError("game services: ", path, " is damaged (", check.reason, "); moved it to ", aside,
                   " and started a fresh one");
        }
      }
    }
  }

  const std::string target = path.empty() ? std::string(":memory:") : path.string();
  if (sqlite3_open_v2(target.c_str(), &store->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
    // Set before the first statement, so switching to WAL and creating the tables also wait up to
    // two seconds for another connection's lock.
    sqlite3_busy_timeout(store->db_, 2000);
    // Each step runs only if the ones before it succeeded, so err holds the first failure. In
    // memory the WAL request is not an error: SQLite just keeps its memory journal.
    std::string err = store->exec("PRAGMA journal_mode = WAL");
    if (err.empty()) err = store->exec("PRAGMA synchronous = NORMAL");
    if (err.empty()) err = store->exec(kSchema);
    if (err.empty())
      err = store->exec(
          ("INSERT OR IGNORE INTO meta(name, value) VALUES('schema_version', " + std::to_string(kSchemaVersion) + ")")
              .c_str());
    if (err.empty()) {
      // Set only once all the setup has worked, since persistent() is judged by this path alone.
      store->path_ = path;
      return store;
    }
    logError("game services: cannot write ", target, " (", err, "); this run's scores and achievements are not saved");
  } else {
    logError("game services: cannot open ", target, " (", sqlite3_errmsg(store->db_),
             "); this run's scores and achievements are not saved");
  }
  // SQLite usually hands back a handle even when opening fails, so it is closed in both cases
  // before db_ is reused.
  sqlite3_close_v2(store->db_);
  store->db_ = nullptr;
  // Last resort: memory, so reports still answer and the screens still show this run.
  sqlite3_open_v2(":memory:", &store->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  store->exec(kSchema);
  return store;
}

ServicesStore::~ServicesStore() { sqlite3_close_v2(db_); }

std::string ServicesStore::exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) == SQLITE_OK) return {};
  // Copied before the free below, because err belongs to SQLite.
  std::string msg = err ? err : sqlite3_errmsg(db_);
  sqlite3_free(err);
  return msg;
}

std::string ServicesStore::addScore(const std::string& leaderboard, long long score, std::int64_t at) {
  Stmt st(db_, "INSERT INTO scores(leaderboard, score, posted_at) VALUES(?1, ?2, ?3)");
  if (!st) return sqlite3_errmsg(db_);
  sqlite3_bind_text(st.s, 1, leaderboard.c_str(), int(leaderboard.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(st.s, 2, score);
  sqlite3_bind_int64(st.s, 3, at);
  // A single statement is its own transaction.
  return sqlite3_step(st.s) == SQLITE_DONE ? std::string() : std::string(sqlite3_errmsg(db_));
}

std::string ServicesStore::setProgress(const std::string& achievement, double progress, std::int64_t at,
                                       bool& newlyUnlocked) {
  newlyUnlocked = false;
  // A report of 120 is stored as 100 and unlocks; -5 is stored as 0.
  progress = std::clamp(progress, 0.0, 100.0);
  // Takes the write lock before the read, so no other connection can unlock the achievement
  // between the SELECT and the upsert.
  if (std::string err = exec("BEGIN IMMEDIATE"); !err.empty()) return err;
  auto fail = [&] {
    // Read before ROLLBACK, which would replace the connection's last error.
    std::string msg = sqlite3_errmsg(db_);
    exec("ROLLBACK");
    return msg;
  };
  bool wasUnlocked = false;
  {
    Stmt st(db_, "SELECT unlocked_at FROM achievements WHERE id = ?1");
    if (!st) return fail();
    sqlite3_bind_text(st.s, 1, achievement.c_str(), int(achievement.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st.s);
    if (rc == SQLITE_ROW)
      wasUnlocked = sqlite3_column_type(st.s, 0) != SQLITE_NULL;
    else if (rc != SQLITE_DONE)
      return fail();
  }
  {
    // Example: 100 reported at time 500, then 40 at time 900, leaves progress 100, unlocked_at 500
    // and updated_at 900. In the update, a bare column name means the stored row and excluded
    // means the new values.
    Stmt st(db_,
            "INSERT INTO achievements(id, progress, unlocked_at, updated_at) VALUES(?1, ?2, ?3, ?4)"
            " ON CONFLICT(id) DO UPDATE SET progress = max(progress, excluded.progress),"
            " unlocked_at = coalesce(unlocked_at, excluded.unlocked_at), updated_at = excluded.updated_at");
    if (!st) return fail();
    sqlite3_bind_text(st.s, 1, achievement.c_str(), int(achievement.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(st.s, 2, progress);
    if (progress >= 100.0)
      sqlite3_bind_int64(st.s, 3, at);
    else
      sqlite3_bind_null(st.s, 3);
    sqlite3_bind_int64(st.s, 4, at);
    if (sqlite3_step(st.s) != SQLITE_DONE) return fail();
  }
  // A COMMIT refused by a lock leaves the transaction open, and the next BEGIN would then fail,
  // hence the rollback.
  if (std::string err = exec("COMMIT"); !err.empty()) {
    exec("ROLLBACK");
    return err;
  }
  // Set after the commit, so a write that failed is never announced as an unlock.
  newlyUnlocked = !wasUnlocked && progress >= 100.0;
  return {};
}

std::optional<ScoreRecord> ServicesStore::best(const std::string& leaderboard) const {
  // Equal scores go to the earliest date, then the lowest id: 900 posted at 50 and 900 posted at
  // 20 gives the one from 20.
  Stmt st(
      db_,
      "SELECT score, posted_at FROM scores WHERE leaderboard = ?1 ORDER BY score DESC, posted_at ASC, id ASC LIMIT 1");
  if (!st) return std::nullopt;
  sqlite3_bind_text(st.s, 1, leaderboard.c_str(), int(leaderboard.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st.s) != SQLITE_ROW) return std::nullopt;
  return ScoreRecord{sqlite3_column_int64(st.s, 0), sqlite3_column_int64(st.s, 1)};
}

std::vector<ScoreRecord> ServicesStore::recent(const std::string& leaderboard, int limit) const {
  std::vector<ScoreRecord> out;
  // Newest means last inserted, by id, whatever date the caller passed. SQLite treats a negative
  // limit as no limit.
  Stmt st(db_, "SELECT score, posted_at FROM scores WHERE leaderboard = ?1 ORDER BY id DESC LIMIT ?2");
  if (!st) return out;
  sqlite3_bind_text(st.s, 1, leaderboard.c_str(), int(leaderboard.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(st.s, 2, limit);
  while (sqlite3_step(st.s) == SQLITE_ROW)
    out.push_back({sqlite3_column_int64(st.s, 0), sqlite3_column_int64(st.s, 1)});
  return out;
}

std::size_t ServicesStore::scoreCount(const std::string& leaderboard) const {
  Stmt st(db_, "SELECT count(*) FROM scores WHERE leaderboard = ?1");
  if (!st) return 0;
  sqlite3_bind_text(st.s, 1, leaderboard.c_str(), int(leaderboard.size()), SQLITE_TRANSIENT);
  return sqlite3_step(st.s) == SQLITE_ROW ? std::size_t(sqlite3_column_int64(st.s, 0)) : 0;
}

std::vector<AchievementRecord> ServicesStore::achievements() const {
  std::vector<AchievementRecord> out;
  // A locked achievement has a null unlocked_at, turned into the 0 that AchievementRecord uses for
  // locked.
  Stmt st(db_, "SELECT id, progress, coalesce(unlocked_at, 0) FROM achievements ORDER BY id");
  if (!st) return out;
  while (sqlite3_step(st.s) == SQLITE_ROW)
    out.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)), sqlite3_column_double(st.s, 1),
                   sqlite3_column_int64(st.s, 2)});
  return out;
}

}  // namespace engine
