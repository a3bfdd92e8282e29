#include "engine/store/PrefStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <ctime>
#include <limits>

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

enum class Fault { None, Damaged, Unusable };

struct Check {
  Fault fault = Fault::None;
  std::string reason;
};

Check fromSqlite(sqlite3* db, int rc) {
  std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  const int primary = rc & 0xff;
  // Only these say the bytes are bad; anything else (permissions, locks, I/O) is about the
  // surroundings, and moving a possibly good file aside for it would lose the player's progress.
  if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return {Fault::Damaged, msg};
  return {Fault::Unusable, msg};
}

Check damaged(std::string reason) { return {Fault::Damaged, std::move(reason)}; }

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

std::optional<PrefValue> rowValue(sqlite3_stmt* s, std::string& why) {
  const bool hasInt = sqlite3_column_type(s, 2) == SQLITE_INTEGER;
  const int64_t ival = sqlite3_column_int64(s, 2);
  switch (sqlite3_column_int(s, 1)) {
    case kCodeInt:
      if (hasInt && ival >= std::numeric_limits<int32_t>::min() &&
          ival <= std::numeric_limits<int32_t>::max())
        return PrefValue{PrefType::Int, int32_t(ival), 0, {}};
      why = "int without a 32-bit integer";
      return std::nullopt;
    case kCodeFloat:
      if (hasInt && ival >= 0 && ival <= std::numeric_limits<uint32_t>::max())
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

// Reads an existing file through a read-only connection, so a file that turns out not to be ours
// is left exactly as it was found.
Check readExisting(const fs::path& path, auto& out) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  DbPtr db(raw);
  if (rc != SQLITE_OK) return fromSqlite(db.get(), rc);
  sqlite3_extended_result_codes(db.get(), 1);

  std::vector<std::string> tables;
  rc = forEachRow(db.get(),
                  "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"
                  " ORDER BY name",
                  [&](sqlite3_stmt* s) { tables.push_back(columnText(s, 0)); });
  if (rc != SQLITE_OK) return fromSqlite(db.get(), rc);
  if (tables.empty()) return {};  // an empty database (or a 0-byte file): ours to fill
  if (std::find(tables.begin(), tables.end(), "prefs") == tables.end()) {
    std::string list;
    for (const auto& t : tables) list += (list.empty() ? "" : ", ") + t;
    return damaged("no prefs table; it holds tables " + list);
  }

  const std::pair<const char*, const char*> layouts[] = {
      {"prefs", kPrefsColumns}, {"meta", kMetaColumns}};
  for (const auto& [table, expected] : layouts) {
    const std::string pragma = std::string("PRAGMA table_info(") + table + ")";
    const std::string found = describeTable(db.get(), pragma.c_str(), rc);
    if (rc != SQLITE_OK) return fromSqlite(db.get(), rc);
    if (found.empty()) return damaged(std::string("no ") + table + " table");
    if (found != expected)
      return damaged(std::string("table ") + table + " has (" + found + "), expected (" + expected +
                     ")");
  }

  std::string version = "missing";
  bool versionOk = false;
  rc = forEachRow(db.get(), "SELECT value FROM meta WHERE name = 'schema_version'",
                  [&](sqlite3_stmt* s) {
                    version = columnText(s, 0);
                    versionOk = sqlite3_column_type(s, 0) == SQLITE_INTEGER &&
                                sqlite3_column_int64(s, 0) == kSchemaVersion;
                  });
  if (rc != SQLITE_OK) return fromSqlite(db.get(), rc);
  if (!versionOk)
    return damaged("schema version " + version + ", expected " + std::to_string(kSchemaVersion));

  std::string integrity;
  rc = forEachRow(db.get(), "PRAGMA integrity_check(1)",
                  [&](sqlite3_stmt* s) { integrity = columnText(s, 0); });
  if (rc != SQLITE_OK) return fromSqlite(db.get(), rc);
  // SQLite reports over several lines; the log keeps one line per event.
  std::replace(integrity.begin(), integrity.end(), '\n', ' ');
  if (integrity != "ok") return damaged("integrity check failed: " + integrity);

  std::string badRow;
  rc = forEachRow(db.get(), "SELECT key, type, ival, fval, sval FROM prefs", [&](sqlite3_stmt* s) {
    if (!badRow.empty()) return;
    std::string why = "key is not text";
    std::optional<PrefValue> v;
    if (sqlite3_column_type(s, 0) == SQLITE_TEXT) v = rowValue(s, why);
    if (v)
      out.insert_or_assign(columnText(s, 0), std::move(*v));
    else
      badRow = "key '" + columnText(s, 0) + "': " + why;
  });
  if (rc != SQLITE_OK) return fromSqlite(db.get(), rc);
  if (!badRow.empty()) return damaged("bad row, " + badRow);
  return {};
}

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  out += std::string(suffix);
  return out;
}

// Renames the file and its WAL companions to the first free prefs.db.damaged-<stamp>[-n] name.
// Returns the new name of the main file, or empty with `error` set.
fs::path moveAside(const fs::path& path, std::string& error) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);

  const fs::path base = withSuffix(path, std::string(".damaged-") + stamp);
  fs::path target = base;
  std::error_code ec;
  for (int n = 2;; ++n) {
    if (!fs::exists(target, ec) && !fs::exists(withSuffix(target, "-wal"), ec) &&
        !fs::exists(withSuffix(target, "-shm"), ec))
      break;
    target = withSuffix(base, "-" + std::to_string(n));
  }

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

// Opens the file for writing, makes sure our tables exist and proves with a real write that the
// directory takes writes, so a read-only place is found now and not at the first commit.
std::string openWritable(const fs::path& path, sqlite3*& out) {
  int rc = sqlite3_open_v2(path.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return out ? sqlite3_errmsg(out) : sqlite3_errstr(rc);
  sqlite3_extended_result_codes(out, 1);
  sqlite3_busy_timeout(out, kBusyTimeoutMs);

  std::string mode;
  rc = forEachRow(out, "PRAGMA journal_mode = WAL", [&](sqlite3_stmt* s) { mode = columnText(s, 0); });
  if (rc != SQLITE_OK) return sqlite3_errmsg(out);
  if (mode != "wal") logWarn("prefs: ", path, " runs in journal mode ", mode, " instead of wal");

  // FULL syncs the WAL at every commit: a commit that returned true survives a power cut too.
  // Commits only happen on frames that wrote something, so the cost is a sync per player action.
  const std::string setup = std::string("PRAGMA synchronous = FULL;") +
                            "BEGIN IMMEDIATE;"
                            "CREATE TABLE IF NOT EXISTS prefs(" + kPrefsColumns + ");"
                            "CREATE TABLE IF NOT EXISTS meta(" + kMetaColumns + ");"
                            "INSERT OR REPLACE INTO meta(name, value) VALUES('schema_version', " +
                            std::to_string(kSchemaVersion) + ");COMMIT;";
  char* err = nullptr;
  rc = sqlite3_exec(out, setup.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    return msg;
  }
  return {};
}

}  // namespace

std::unique_ptr<PrefStore> PrefStore::inMemory() { return std::unique_ptr<PrefStore>(new PrefStore()); }

std::unique_ptr<PrefStore> PrefStore::open(const fs::path& dir) {
  auto store = inMemory();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    logError("prefs: cannot create the preference directory ", dir, ": ",
             ec ? ec.message() : "not a directory", "; nothing will be saved this run");
    return store;
  }

  const fs::path path = dir / kFileName;
  ValueMap loaded;
  if (fs::exists(path, ec)) {
    const Check check = readExisting(path, loaded);
    if (check.fault == Fault::Unusable) {
      logError("prefs: cannot read ", path, ": ", check.reason, "; nothing will be saved this run");
      return store;
    }
    if (check.fault == Fault::Damaged) {
      std::string error;
      const fs::path aside = moveAside(path, error);
      if (aside.empty()) {
        logError("prefs: ", path, " is not a usable preference file (", check.reason,
                 ") and could not be moved aside (", error, "); nothing will be saved this run");
        return store;
      }
      logError("prefs: ", path, " is not a usable preference file (", check.reason, "); moved it to ",
               aside, " and started fresh");
      loaded.clear();
    }
  }

  // Keys read so far stay in memory even if writing turns out impossible: the player keeps
  // their progress for this run, it just is not saved.
  store->values_ = std::move(loaded);
  const std::string error = openWritable(path, store->db_);
  if (error.empty()) {
    const auto prepare = [&](const char* sql, sqlite3_stmt*& stmt) {
      return sqlite3_prepare_v3(store->db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) ==
             SQLITE_OK;
    };
    if (prepare("BEGIN IMMEDIATE", store->begin_) &&
        prepare("INSERT OR REPLACE INTO prefs(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)",
                store->upsert_) &&
        prepare("COMMIT", store->commitTx_) && prepare("ROLLBACK", store->rollback_)) {
      store->path_ = path;
      return store;
    }
  }
  logError("prefs: cannot write preferences in ", dir, " (",
           error.empty() ? sqlite3_errmsg(store->db_) : error, "); nothing will be saved this run");
  store->closeDb();
  return store;
}

PrefStore::~PrefStore() {
  commit();
  closeDb();
}

void PrefStore::closeDb() {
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
  if (db_) {
    const std::string error = writeTransaction();
    if (!error.empty()) {
      // Reported once per distinct failure: commit runs every frame and a full disk stays full.
      if (error != lastCommitError_)
        logError("prefs: could not save ", path_, ": ", error, "; keeping the changes to retry");
      lastCommitError_ = error;
      return false;
    }
    if (!lastCommitError_.empty()) {
      logInfo("prefs: saving to ", path_, " works again");
      lastCommitError_.clear();
    }
  }
  pending_.clear();
  return true;
}
std::vector<std::pair<std::string, PrefValue>> PrefStore::all() const {
  std::vector<std::pair<std::string, PrefValue>> out(values_.begin(), values_.end());
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

bool PrefStore::persistent() const { return db_ != nullptr; }

const fs::path& PrefStore::filePath() const { return path_; }

}  // namespace engine
