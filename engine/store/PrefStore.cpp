#include "engine/store/PrefStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <ctime>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "prefs.db";
constexpr int kSchemaVersion = 1;
// Another copy of the game writing the same file is the only expected contender; waiting longer
// than this would stall a frame.
constexpr int kBusyTimeoutMs = 50;

// The column lists double as the CREATE text and as what an existing file must describe itself as.
// Floats are kept as their 32-bit pattern in ival (REAL would lose -0.0 and NaN); fval repeats the
// value only so the file reads sensibly in the sqlite3 shell.
constexpr const char* kPrefsColumns =
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, fval REAL, sval TEXT";
constexpr const char* kMetaColumns = "name TEXT PRIMARY KEY NOT NULL, value";

// Codes written to the file; kept apart from the enum so reordering it cannot change saved data.
constexpr int kCodeInt = 0;
constexpr int kCodeFloat = 1;
constexpr int kCodeString = 2;

int typeCode(PrefType t) {
  switch (t) {
    case PrefType::Int: return kCodeInt;
    case PrefType::Float: return kCodeFloat;
    case PrefType::String: return kCodeString;
  }
  return kCodeInt;
}

const char* typeName(PrefType t) {
  switch (t) {
    case PrefType::Int: return "int";
    case PrefType::Float: return "float";
    case PrefType::String: return "string";
  }
  return "?";
}

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

std::string columnText(sqlite3_stmt* s, int col) {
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
  std::vector<std::string> dropKeys;                         // text keys of bad rows, to delete
  std::vector<std::string> repairedKeys;                     // read after a repair, to rewrite
  bool repairMeta = false;                                   // no meta table or version row
  int code = SQLITE_OK;                                      // SQLite's code for Unusable
};

Check fault(Fault f, std::string reason) {
  Check c;
  c.fault = f;
  c.reason = std::move(reason);
  return c;
}

Check fromSqlite(sqlite3* db, int rc) {
  std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  const int primary = rc & 0xff;
  // Only these say the bytes are bad; anything else (permissions, locks, I/O) is about the
  // surroundings, and moving a possibly good file aside for it would lose the player's progress.
  if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return fault(Fault::Damaged, msg);
  Check c = fault(Fault::Unusable, msg);
  c.code = primary;
  return c;
}

Check damaged(std::string reason) { return fault(Fault::Damaged, std::move(reason)); }

// How a table describes itself, in the same words as kPrefsColumns; empty when it does not exist.
std::string describeTable(sqlite3* db, const char* pragma, int& rc) {
  std::string out;
  rc = forEachRow(db, pragma, [&](sqlite3_stmt* s) {
    if (!out.empty()) out += ", ";
    out += columnText(s, 1);
    const std::string type = columnText(s, 2);
    if (!type.empty()) out += " " + type;
    if (sqlite3_column_int(s, 5) != 0) out += " PRIMARY KEY";
    if (sqlite3_column_int(s, 3) != 0) out += " NOT NULL";
  });
  return out;
}

// Decimal text such as "1200" or " -3 ", as another tool may have stored an integer.
std::optional<int64_t> decimalText(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  size_t at = text.find_first_not_of(' ');
  if (at == std::string::npos) return std::nullopt;
  text.erase(0, at);
  size_t digits = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (digits == text.size() || text.size() > 12 ||
      text.find_first_not_of("0123456789", digits) != std::string::npos)
    return std::nullopt;
  return std::stoll(text);
}

bool fitsInt32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// Reads one row; `repaired` says it was read from a form this build does not write.
std::optional<PrefValue> rowValue(sqlite3_stmt* s, std::string& why, bool& repaired) {
  const int ivalType = sqlite3_column_type(s, 2);
  const int64_t ival = sqlite3_column_int64(s, 2);
  if (sqlite3_column_type(s, 1) != SQLITE_INTEGER) {
    why = "type code '" + columnText(s, 1) + "' is not a number";
    return std::nullopt;
  }
  switch (sqlite3_column_int64(s, 1)) {
    case kCodeInt: {
      if (ivalType == SQLITE_INTEGER) {
        if (fitsInt32(ival)) return PrefValue{PrefType::Int, int32_t(ival), 0, {}};
        why = "integer " + std::to_string(ival) + " does not fit in 32 bits";
        return std::nullopt;
      }
      // An integer kept as text, in its own column or in the text column.
      const int col = ivalType == SQLITE_TEXT ? 2 : 4;
      if (sqlite3_column_type(s, col) == SQLITE_TEXT) {
        const std::string text = columnText(s, col);
        if (auto v = decimalText(text); v && fitsInt32(*v)) {
          repaired = true;
          return PrefValue{PrefType::Int, int32_t(*v), 0, {}};
        }
        why = "int holds the text '" + text.substr(0, 40) + "'";
        return std::nullopt;
      }
      why = "int without a 32-bit integer";
      return std::nullopt;
    }
    case kCodeFloat:
      if (ivalType == SQLITE_INTEGER && ival >= 0 && ival <= std::numeric_limits<uint32_t>::max())
        return PrefValue{PrefType::Float, 0, std::bit_cast<float>(uint32_t(ival)), {}};
      why = "float without its 32-bit pattern";
      return std::nullopt;
    case kCodeString:
      if (sqlite3_column_type(s, 4) == SQLITE_TEXT)
        return PrefValue{PrefType::String, 0, 0, columnText(s, 4)};
      why = "string without text";
      return std::nullopt;
    default:
      why = "unknown type code " + columnText(s, 1);
      return std::nullopt;
  }
}

// Every readable row into `out`; the unreadable ones into the check, each once.
int readRows(sqlite3* db, auto& out, Check& check) {
  return forEachRow(db, "SELECT key, type, ival, fval, sval FROM prefs", [&](sqlite3_stmt* s) {
    std::string why = "key is not text";
    bool repaired = false;
    std::optional<PrefValue> v;
    const bool textKey = sqlite3_column_type(s, 0) == SQLITE_TEXT;
    if (textKey) v = rowValue(s, why, repaired);
    const std::string key = columnText(s, 0);
    if (v) {
      if (repaired) check.repairedKeys.push_back(key);
      out.insert_or_assign(key, std::move(*v));
      return;
    }
    check.badRows.emplace_back(key, why);
    if (textKey) check.dropKeys.push_back(key);
  });
}

int openReadOnly(const fs::path& path, DbPtr& db, bool immutable) {
  // immutable=1 reads a WAL file in a folder that takes no -shm file; it is only the second try,
  // as it also skips a -wal that a killed run left behind.
  std::string uri = "file:";
  for (char c : path.string()) {
    if (c == '%' || c == '?' || c == '#') {
      static const char hex[] = "0123456789abcdef";
      uri += '%';
      uri += hex[(unsigned char)c >> 4];
      uri += hex[c & 15];
    } else {
      uri += c;
    }
  }
  if (immutable) uri += "?immutable=1";
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  db.reset(raw);
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(raw, 1);
    // Another copy of the game mid-commit holds the file only briefly; start-up may wait.
    sqlite3_busy_timeout(raw, 500);
  }
  return rc;
}

// Reads an existing file through a read-only connection, so a file that turns out not to be ours
// is left exactly as it was found.
Check readExisting(const fs::path& path, auto& out, bool immutable) {
  DbPtr db;
  int rc = openReadOnly(path, db, immutable);
  if (rc != SQLITE_OK) return fromSqlite(db.get(), rc);

  std::vector<std::string> tables;
  rc = forEachRow(db.get(),
                  "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"
                  " ORDER BY name",
                  [&](sqlite3_stmt* s) { tables.push_back(columnText(s, 0)); });
  if (rc != SQLITE_OK) return fromSqlite(db.get(), rc);
  if (tables.empty()) return {};  // an empty database (or a 0-byte file): ours to fill
  const auto has = [&](const char* t) { return std::find(tables.begin(), tables.end(), t) != tables.end(); };
  if (!has("prefs")) {
    std::string list;
    for (const auto& t : tables) list += (list.empty() ? "" : ", ") + t;
    return damaged("no prefs table; it holds tables " + list);
  }

  Check check;
  if (has("meta")) {
    const std::string found = describeTable(db.get(), "PRAGMA table_info(meta)", rc);
    if (rc != SQLITE_OK) return fromSqlite(db.get(), rc);
    if (found != kMetaColumns)
      return damaged("table meta has (" + found + "), expected (" + kMetaColumns + ")");
    std::optional<int64_t> version;
    rc = forEachRow(db.get(), "SELECT value FROM meta WHERE name = 'schema_version'", [&](sqlite3_stmt* s) {
      if (sqlite3_column_type(s, 0) == SQLITE_INTEGER) version = sqlite3_column_int64(s, 0);
    });
    if (rc != SQLITE_OK) return fromSqlite(db.get(), rc);
    if (version && *version > kSchemaVersion) {
      // A newer build may have changed the layout: read what still reads the old way.
      check.fault = Fault::Newer;
      check.reason = "schema version " + std::to_string(*version) + ", this build knows " +
                     std::to_string(kSchemaVersion);
      if (readRows(db.get(), out, check) != SQLITE_OK) {
        out.clear();
        check.reason += std::string("; its keys could not be read: ") + sqlite3_errmsg(db.get());
      }
      return check;
    }
    check.repairMeta = version != kSchemaVersion;
  } else {
    check.repairMeta = true;
  }

  const std::string found = describeTable(db.get(), "PRAGMA table_info(prefs)", rc);
  if (rc != SQLITE_OK) return fromSqlite(db.get(), rc);
  if (found != kPrefsColumns)
    return damaged(std::string("table prefs has (") + found + "), expected (" + kPrefsColumns + ")");

  std::string integrity;
  rc = forEachRow(db.get(), "PRAGMA integrity_check(1)",
                  [&](sqlite3_stmt* s) { integrity = columnText(s, 0); });
  if (rc != SQLITE_OK) return fromSqlite(db.get(), rc);
  // SQLite reports over several lines; the log keeps one line per event.
  std::replace(integrity.begin(), integrity.end(), '\n', ' ');
  if (integrity != "ok") return damaged("integrity check failed: " + integrity);

  rc = readRows(db.get(), out, check);
  if (rc != SQLITE_OK) return fromSqlite(db.get(), rc);
  return check;
}

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  out += std::string(suffix);
  return out;
}

// The first free <path><tag><stamp>[-n] name, free for its WAL companions too.
fs::path freeName(const fs::path& path, std::string_view tag) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const fs::path base = withSuffix(path, std::string(tag) + stamp);
  fs::path target = base;
  std::error_code ec;
  for (int n = 2;; ++n) {
    if (!fs::exists(target, ec) && !fs::exists(withSuffix(target, "-wal"), ec) &&
        !fs::exists(withSuffix(target, "-shm"), ec))
      return target;
    target = withSuffix(base, "-" + std::to_string(n));
  }
}

// Renames the file and its WAL companions to the first free prefs.db.damaged-<stamp>[-n] name.
// Returns the new name of the main file, or empty with `error` set.
fs::path moveAside(const fs::path& path, std::string& error) {
  const fs::path target = freeName(path, ".damaged-");
  std::error_code ec;
  fs::rename(path, target, ec);
  if (ec) {
    error = ec.message();
    return {};
  }
  for (const char* companion : {"-wal", "-shm"}) {
    const fs::path from = withSuffix(path, companion);
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, withSuffix(target, companion), ec);
    // The main file is already safe; a stale companion left behind would be replayed into the
    // fresh file, so this one is worth its own line.
    if (ec) logError("prefs: could not move ", from, " aside: ", ec.message());
  }
  return target;
}

// Copies the file and its -wal (together they are the save) to prefs.db.before-repair-<stamp>.
// Returns the copy's name, or empty with `error` set and no partial copy left behind.
fs::path copyAside(const fs::path& path, std::string& error) {
  const fs::path target = freeName(path, ".before-repair-");
  std::error_code ec;
  for (const char* part : {"", "-wal"}) {
    const fs::path from = withSuffix(path, part);
    // A read-only connection leaves an empty -wal behind; only one with frames is part of the save.
    if (*part && (!fs::exists(from, ec) || fs::file_size(from, ec) == 0)) continue;
    if (!fs::copy_file(from, withSuffix(target, part), ec) || ec) {
      error = (ec ? ec.message() : std::string("copy failed")) + " (copying " + from.string() + ")";
      fs::remove(target, ec);
      fs::remove(withSuffix(target, "-wal"), ec);
      return {};
    }
  }
  return target;
}

// Opens the file for writing, makes sure our tables exist and proves with a real write that the
// directory takes writes, so a read-only place is found now and not at the first commit.
std::string openWritable(const fs::path& path, sqlite3*& out, int busyTimeoutMs,
                         const std::vector<std::string>& dropKeys) {
  int rc = sqlite3_open_v2(path.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return out ? sqlite3_errmsg(out) : sqlite3_errstr(rc);
  sqlite3_extended_result_codes(out, 1);
  sqlite3_busy_timeout(out, busyTimeoutMs);
  // A read-only file opens "read-write" without complaint; the first write would be refused.
  if (sqlite3_db_readonly(out, "main") == 1) return "the file is read-only";

  std::string mode;
  rc = forEachRow(out, "PRAGMA journal_mode = WAL", [&](sqlite3_stmt* s) { mode = columnText(s, 0); });
  if (rc != SQLITE_OK) return sqlite3_errmsg(out);
  if (mode != "wal") logWarn("prefs: ", path, " runs in journal mode ", mode, " instead of wal");

  // NORMAL rather than FULL, with checkpoints on a thread of their own (bench/bench_store.cpp,
  // Frame*): a FULL commit waits for the disk on every writing frame (about 0.2 ms here, far more
  // on phone flash) and NORMAL's checkpoints wait for it now and then (tens of ms, 2 frames in a
  // thousand over 1 ms); with both kept off the main thread a commit only hands pages to the OS,
  // and a killed process still loses nothing that commit() reported as saved. A power cut can
  // drop the commits of the last second before a checkpoint, never tear one. A writer thread for
  // the commits themselves would keep FULL's guarantee, but every failure would then arrive
  // frames late and commit() could no longer say truthfully whether the writes landed.
  std::string setup = std::string("PRAGMA synchronous = NORMAL;") +
                      "BEGIN IMMEDIATE;"
                      "CREATE TABLE IF NOT EXISTS prefs(" + kPrefsColumns + ");"
                      "CREATE TABLE IF NOT EXISTS meta(" + kMetaColumns + ");"
                      "INSERT OR REPLACE INTO meta(name, value) VALUES('schema_version', " +
                      std::to_string(kSchemaVersion) + ");";
  char* err = nullptr;
  rc = sqlite3_exec(out, setup.c_str(), nullptr, nullptr, &err);
  if (rc == SQLITE_OK && !dropKeys.empty()) {
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v2(out, "DELETE FROM prefs WHERE key = ?1", -1, &raw, nullptr);
    StmtPtr del(raw);
    for (size_t k = 0; rc == SQLITE_OK && k < dropKeys.size(); ++k) {
      sqlite3_bind_text(del.get(), 1, dropKeys[k].data(), int(dropKeys[k].size()), SQLITE_STATIC);
      rc = sqlite3_step(del.get()) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(out);
      sqlite3_reset(del.get());
    }
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(out, "COMMIT", nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errmsg(out);
    sqlite3_free(err);
    if (!sqlite3_get_autocommit(out)) sqlite3_exec(out, "ROLLBACK", nullptr, nullptr, nullptr);
    return msg;
  }
  return {};
}

}  // namespace

// Folds the write-ahead log back into the file off the main thread: within a second of a commit,
// sooner once the log has grown. It has its own connection and never logs (the log is the main
// thread's); a failed checkpoint is harmless, the log still holds every commit.
struct PrefStore::Checkpointer {
  static constexpr int kUrgentPages = 256;

  explicit Checkpointer(fs::path path) : path_(std::move(path)), thread_([this] { run(); }) {}
  ~Checkpointer() {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }

  // On the main thread, from SQLite's WAL hook after every commit.
  void committed(int walPages) {
    {
      std::lock_guard lock(m_);
      dirty_ = true;
      urgent_ = urgent_ || walPages >= kUrgentPages;
    }
    cv_.notify_one();
  }

 private:
  void run() {
    sqlite3* db = nullptr;
    std::unique_lock lock(m_);
    while (!stop_) {
      if (!dirty_) {
        cv_.wait(lock, [&] { return stop_ || dirty_; });
        continue;
      }
      cv_.wait_for(lock, std::chrono::seconds(1), [&] { return stop_ || urgent_; });
      if (stop_) break;  // the closing connection checkpoints last
      dirty_ = urgent_ = false;
      lock.unlock();
      if (!db && sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        db = nullptr;
      }
      if (db) sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      lock.lock();
    }
    lock.unlock();
    sqlite3_close_v2(db);
  }

  fs::path path_;
  std::mutex m_;
  std::condition_variable cv_;
  bool stop_ = false, dirty_ = false, urgent_ = false;
  std::thread thread_;  // last: starts once the rest is set up
};

PrefStore::PrefStore() = default;

std::unique_ptr<PrefStore> PrefStore::inMemory() { return std::unique_ptr<PrefStore>(new PrefStore()); }

std::unique_ptr<PrefStore> PrefStore::open(const fs::path& dir) {
  auto store = inMemory();
  const fs::path path = dir / kFileName;
  store->path_ = path;
  store->mode_ = Mode::Never;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    store->notSaving_ = path.string() + ": cannot create its folder: " +
                        (ec ? ec.message() : std::string("not a directory"));
    logError("prefs: cannot create the preference directory ", dir, ": ",
             ec ? ec.message() : "not a directory",
             "; the game starts from first-run values and nothing will be saved this run");
    return store;
  }

  const fs::file_status st = fs::status(path, ec);
  if (fs::exists(st) && !fs::is_regular_file(st)) {
    store->notSaving_ = path.string() + " is a directory or device, not a save file";
    logError("prefs: ", path, " is ", fs::is_directory(st) ? "a directory" : "not a regular file",
             ", not a save; left it untouched, the game starts from first-run values and nothing "
             "will be saved this run");
    return store;
  }

  ValueMap loaded;
  Check check;
  if (fs::exists(st)) {
    check = readExisting(path, loaded, false);
    if (check.fault == Fault::Unusable && check.code != SQLITE_BUSY && check.code != SQLITE_LOCKED) {
      // A folder that takes no -shm file cannot be read the usual way; an immutable read can.
      // Not past a lock: that read would ignore a writer in the middle of its work.
      loaded.clear();
      Check second = readExisting(path, loaded, true);
      if (second.fault == Fault::Unusable) second.reason = check.reason;
      check = std::move(second);
    }
    if (check.fault == Fault::Unusable) {
      store->notSaving_ = path.string() + " cannot be read: " + check.reason;
      logError("prefs: cannot read ", path, ": ", check.reason,
               "; left it untouched, the game starts from first-run values and nothing will be "
               "saved this run");
      return store;
    }
    if (check.fault == Fault::Damaged) {
      std::string error;
      const fs::path aside = moveAside(path, error);
      if (aside.empty()) {
        store->notSaving_ = path.string() + " is damaged and could not be moved aside";
        logError("prefs: ", path, " is not a usable preference file (", check.reason,
                 ") and could not be moved aside (", error, "); nothing will be saved this run");
        return store;
      }
      logError("prefs: ", path, " is not a usable preference file (", check.reason, "); moved it to ",
               aside, " and started fresh");
      loaded.clear();
      check = {};
    }
  }

  // Keys read so far stay in memory whatever happens next: the player keeps their progress for
  // this run even when it cannot be saved.
  store->values_ = std::move(loaded);
  if (check.fault == Fault::Newer) {
    store->notSaving_ = path.string() + " was written by a newer version of the game";
    logError("prefs: ", path, " was written by a newer version of the game (", check.reason,
             "); playing on its ", store->values_.size(),
             " readable keys, and this run's changes will not be saved so the newer save stays as it is");
    return store;
  }
  for (const auto& [key, why] : check.badRows)
    logError("prefs: ", path, ": skipped the unreadable key '", key.substr(0, 80), "' (", why, ")");
  for (const std::string& key : check.repairedKeys) store->pending_.insert(key);
  store->dropKeys_ = std::move(check.dropKeys);
  store->copyAsideFirst_ = !check.badRows.empty() || !check.repairedKeys.empty() || check.repairMeta;

  const std::string error = store->openForWriting(kBusyTimeoutMs);
  if (!error.empty()) {
    store->mode_ = Mode::Retry;
    store->notSaving_ = path.string() + " cannot be written: " + error;
    store->lastTry_ = std::chrono::steady_clock::now();
    logError("prefs: cannot write ", path, " (", error, "); playing on its ", store->values_.size(),
             " saved keys, changes of this run cannot be saved until the file takes writes again");
    return store;
  }
  if (!check.badRows.empty() || !check.repairedKeys.empty())
    logWarn("prefs: ", path, ": kept ", store->values_.size(), " keys, ", check.badRows.size(),
            " unreadable row(s) dropped and ", check.repairedKeys.size(), " repaired");
  return store;
}

std::string PrefStore::openForWriting(int busyTimeoutMs) {
  if (copyAsideFirst_) {
    std::string error;
    const fs::path copy = copyAside(path_, error);
    if (copy.empty()) return "could not copy it aside before repairing it: " + error;
    logInfo("prefs: copied ", path_, " to ", copy, " before repairing it");
    copyAsideFirst_ = false;
  }
  std::string error = openWritable(path_, db_, busyTimeoutMs, dropKeys_);
  if (error.empty()) {
    const auto prepare = [&](const char* sql, sqlite3_stmt*& stmt) {
      return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) == SQLITE_OK;
    };
    if (prepare("BEGIN IMMEDIATE", begin_) &&
        prepare("INSERT OR REPLACE INTO prefs(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)",
                upsert_) &&
        prepare("COMMIT", commitTx_) && prepare("ROLLBACK", rollback_)) {
      sqlite3_busy_timeout(db_, kBusyTimeoutMs);
      try {
        checkpointer_ = std::make_unique<Checkpointer>(path_);
        // Our hook replaces SQLite's automatic checkpoint, which would run inside a commit.
        sqlite3_wal_hook(
            db_,
            [](void* self, sqlite3*, const char*, int pages) {
              static_cast<Checkpointer*>(self)->committed(pages);
              return SQLITE_OK;
            },
            checkpointer_.get());
      } catch (const std::system_error&) {
        // No thread to spare: SQLite's own checkpoints inside commits still keep the log short.
      }
      dropKeys_.clear();
      mode_ = Mode::Writable;
      notSaving_.clear();
      return {};
    }
    error = sqlite3_errmsg(db_);
  }
  closeDb();
  return error;
}

bool PrefStore::retryOpen() {
  const auto now = std::chrono::steady_clock::now();
  if (now - lastTry_ < retryInterval_) return false;
  lastTry_ = now;
  // No waiting on a lock here: this runs inside a frame.
  const std::string error = openForWriting(0);
  if (!error.empty()) return false;
  logInfo("prefs: ", path_, " takes writes again; saving from now on");
  return true;
}

PrefStore::~PrefStore() {
  commit();
  closeDb();
}

void PrefStore::closeDb() {
  if (db_) sqlite3_wal_hook(db_, nullptr, nullptr);
  checkpointer_.reset();
  for (sqlite3_stmt** s : {&begin_, &upsert_, &commitTx_, &rollback_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool PrefStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::optional<PrefType> PrefStore::typeOf(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second.type;
}

const PrefValue* PrefStore::readAs(std::string_view key, PrefType wanted) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return nullptr;
  if (it->second.type == wanted) return &it->second;
  // Warned once: the same mistaken read usually runs every frame.
  if (warnedKeys_.find(key) == warnedKeys_.end()) {
    warnedKeys_.emplace(key);
    logWarn("prefs: key '", key, "' is stored as ", typeName(it->second.type), ", read as ",
            typeName(wanted), "; using the default");
  }
  return nullptr;
}

int32_t PrefStore::getInt(std::string_view key) const {
  const PrefValue* v = readAs(key, PrefType::Int);
  return v ? v->i : 0;
}

float PrefStore::getFloat(std::string_view key) const {
  const PrefValue* v = readAs(key, PrefType::Float);
  return v ? v->f : 0.0f;
}

std::string PrefStore::getString(std::string_view key) const {
  const PrefValue* v = readAs(key, PrefType::String);
  return v ? v->s : std::string();
}

void PrefStore::write(std::string_view key, PrefValue v) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), std::move(v)).first;
  } else {
    PrefValue& old = it->second;
    const bool same = old.type == v.type &&
                      (v.type == PrefType::Int     ? old.i == v.i
                       : v.type == PrefType::Float ? std::bit_cast<uint32_t>(old.f) ==
                                                         std::bit_cast<uint32_t>(v.f)
                                                   : old.s == v.s);
    if (same) return;
    old = std::move(v);
  }
  if (pending_.find(key) == pending_.end()) pending_.emplace(it->first);
}

void PrefStore::setInt(std::string_view key, int32_t v) { write(key, PrefValue{PrefType::Int, v, 0, {}}); }

void PrefStore::setFloat(std::string_view key, float v) {
  write(key, PrefValue{PrefType::Float, 0, v, {}});
}

void PrefStore::setString(std::string_view key, std::string_view v) {
  write(key, PrefValue{PrefType::String, 0, 0, std::string(v)});
}

bool PrefStore::hasPending() const { return !pending_.empty(); }

std::string PrefStore::writeTransaction() {
  const auto failed = [&] {
    const std::string msg = sqlite3_errmsg(db_);
    for (sqlite3_stmt* s : {begin_, upsert_, commitTx_}) sqlite3_reset(s);
    if (!sqlite3_get_autocommit(db_)) {
      sqlite3_step(rollback_);
      sqlite3_reset(rollback_);
    }
    return msg;
  };

  if (sqlite3_step(begin_) != SQLITE_DONE) return failed();
  sqlite3_reset(begin_);
  for (const std::string& key : pending_) {
    const PrefValue& v = values_.find(key)->second;
    const bool isFloat = v.type == PrefType::Float;
    sqlite3_bind_text(upsert_, 1, key.data(), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, typeCode(v.type));
    if (v.type == PrefType::String)
      sqlite3_bind_null(upsert_, 3);
    else
      sqlite3_bind_int64(upsert_, 3, isFloat ? int64_t(std::bit_cast<uint32_t>(v.f)) : v.i);
    if (isFloat)
      sqlite3_bind_double(upsert_, 4, v.f);
    else
      sqlite3_bind_null(upsert_, 4);
    if (v.type == PrefType::String)
      sqlite3_bind_text(upsert_, 5, v.s.data(), int(v.s.size()), SQLITE_STATIC);
    else
      sqlite3_bind_null(upsert_, 5);
    if (sqlite3_step(upsert_) != SQLITE_DONE) return failed();
    sqlite3_reset(upsert_);
  }
  if (sqlite3_step(commitTx_) != SQLITE_DONE) return failed();
  sqlite3_reset(commitTx_);
  return {};
}

bool PrefStore::commit() {
  if (pending_.empty()) return true;
  switch (mode_) {
    case Mode::Memory: pending_.clear(); return true;
    case Mode::Never: return false;
    case Mode::Retry:
      if (!retryOpen()) return false;
      break;
    case Mode::Writable: break;
  }
  const std::string error = writeTransaction();
  if (!error.empty()) {
    // Reported once per distinct failure: commit runs every frame and a full disk stays full.
    if (error != lastCommitError_)
      logError("prefs: could not save ", path_, ": ", error, "; keeping the changes to retry");
    lastCommitError_ = error;
    // Later tries do not wait for a lock: a frame cannot afford it, the next frame tries again.
    sqlite3_busy_timeout(db_, 0);
    return false;
  }
  if (!lastCommitError_.empty()) {
    logInfo("prefs: saving to ", path_, " works again");
    lastCommitError_.clear();
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  }
  pending_.clear();
  return true;
}

std::vector<std::pair<std::string, PrefValue>> PrefStore::all() const {
  std::vector<std::pair<std::string, PrefValue>> out(values_.begin(), values_.end());
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

std::string PrefStore::notSavingReason() const {
  if (!notSaving_.empty()) return notSaving_;
  if (!lastCommitError_.empty()) return path_.string() + " could not be written: " + lastCommitError_;
  return {};
}

bool PrefStore::persistent() const { return mode_ == Mode::Writable; }

const fs::path& PrefStore::filePath() const { return path_; }

}  // namespace engine
