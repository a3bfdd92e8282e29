// The preference file on disk, as PrefStore reads it: the layout this build writes, a
// row-by-row read of an existing file that names every row it could not read, and the moves and
// copies that set a file aside with its bytes intact. Used only by PrefStore; it never writes to
// a save.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/store/PrefStore.h"

namespace engine::preffile {

namespace fs = std::filesystem;

inline constexpr const char* kFileName = "prefs.db";
inline constexpr int kSchemaVersion = 1;
// The column lists double as the CREATE text and as what an existing file must describe itself as.
// Floats are kept as their 32-bit pattern in ival (REAL would lose -0.0 and NaN); fval repeats the
// value only so the file reads sensibly in the sqlite3 shell.
inline constexpr const char* kPrefsColumns =
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, fval REAL, sval TEXT";
inline constexpr const char* kMetaColumns = "name TEXT PRIMARY KEY NOT NULL, value";

// Codes written to the file; kept apart from the enum so reordering it cannot change saved data.
inline constexpr int kCodeInt = 0;
inline constexpr int kCodeFloat = 1;
inline constexpr int kCodeString = 2;

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

inline std::string columnText(sqlite3_stmt* s, int col) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  return p ? std::string(p, size_t(sqlite3_column_bytes(s, col))) : std::string();
}

// Runs a constant query, handing each row to onRow. Returns SQLITE_OK or the failing code.
template <class F>
int forEachRow(sqlite3* db, const char* sql, F&& onRow) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  StmtPtr stmt(raw);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) onRow(stmt.get());
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

enum class Fault { None, Damaged, Unusable, Newer };

// What reading an existing file found. Rows that could not be read are listed and skipped; the
// rest of the file is still the player's progress.
struct Check {
  Fault fault = Fault::None;
  std::string reason;
  std::vector<std::pair<std::string, std::string>> badRows;  // key as shown, why
  std::vector<int64_t> dropRows;                             // rowids of bad rows, to delete
  std::vector<std::string> repairedKeys;                     // read after a repair, to rewrite
  bool repairMeta = false;                                   // no meta table or version row
  int code = SQLITE_OK;                                      // SQLite's code for Unusable
};

using Rows = std::vector<std::pair<std::string, PrefValue>>;

// How readExisting reads:
// - Normal: through SQLite's locks. With no -wal, -shm or -journal beside the file nobody is
//   writing it, and the file is read as it is on disk, so the read leaves no new file behind (a
//   -shm made by a read-only run would be read-only, and every later writer would fail on it).
// - Immutable: without locks or -shm file (a folder that takes no new file); only a second try, as
//   it skips a -wal that a killed run left behind.
// - PastLock: the file as it is on disk while another program holds it locked against readers:
//   for showing the save only (it may be half way through a checkpoint), so any fault is Unusable,
//   never Damaged, and what it read must be read again before anything is written.
enum class ReadMode { Normal, Immutable, PastLock };

// Reads an existing file through a read-only connection, so a file that turns out not to be ours
// is left exactly as it was found. busyMs: how long to wait for a writer mid-commit.
Check readExisting(const fs::path& path, Rows& out, ReadMode mode, int busyMs = 500);

// Renames the file and its WAL companions to the first free <file>.damaged-<stamp>[-n] name.
// Returns the new name of the main file, or empty with `error` set. `owner` starts the log line
// of a companion that could not be moved.
fs::path moveAside(const fs::path& path, std::string& error, std::string_view owner = "prefs");

// Copies the file and its -wal (together they are the save) to prefs.db.before-repair-<stamp>.
// Returns the copy's name, or empty with `error` set and no partial copy left behind.
fs::path copyAside(const fs::path& path, std::string& error);

}  // namespace engine::preffile
