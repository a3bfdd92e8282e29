#include "engine/store/PrefStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/store/WalCheckpointer.h"
#include "engine/store/private/PrefFile.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace preffile;

// Another copy of the game writing the same file is the only expected contender; waiting longer
// than this would stall a frame.
constexpr int kBusyTimeoutMs = 50;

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

// A key or text from the file as a log line may show it: short, without control characters.
std::string shown(std::string_view text) {
  std::string out(text.substr(0, 80));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

// Opens the file for writing, makes sure our tables exist and proves with a real write that the
// directory takes writes, so a read-only place is found now and not at the first commit.
std::string openWritable(const fs::path& path, sqlite3*& out, int busyTimeoutMs, const std::vector<int64_t>& dropRows) {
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
                      "CREATE TABLE IF NOT EXISTS prefs(" +
                      kPrefsColumns +
                      ");"
                      "CREATE TABLE IF NOT EXISTS meta(" +
                      kMetaColumns +
                      ");"
                      "INSERT OR REPLACE INTO meta(name, value) VALUES('schema_version', " +
                      std::to_string(kSchemaVersion) + ");";
  char* err = nullptr;
  rc = sqlite3_exec(out, setup.c_str(), nullptr, nullptr, &err);
  if (rc == SQLITE_OK && !dropRows.empty()) {
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v2(out, "DELETE FROM prefs WHERE rowid = ?1", -1, &raw, nullptr);
    StmtPtr del(raw);
    for (size_t k = 0; rc == SQLITE_OK && k < dropRows.size(); ++k) {
      sqlite3_bind_int64(del.get(), 1, dropRows[k]);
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

// Why no save can be kept at `path` (its folder cannot be made, or something other than a file is
// there), logged once; empty when one can. `st` is what is at `path`.
std::string unusablePlace(const fs::path& dir, const fs::path& path, fs::file_status& st) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    std::string why =
        path.string() + ": cannot create its folder: " + (ec ? ec.message() : std::string("not a directory"));
    logError("prefs: cannot create the preference directory ", dir, ": ", ec ? ec.message() : "not a directory",
             "; the game starts from first-run values and nothing will be saved this run");
    return why;
  }
  st = fs::status(path, ec);
  if (fs::exists(st) && !fs::is_regular_file(st)) {
    logError("prefs: ", path, " is ", fs::is_directory(st) ? "a directory" : "not a regular file",
             ", not a save; left it untouched, the game starts from first-run values and nothing "
             "will be saved this run");
    return path.string() + " is a directory or device, not a save file";
  }
  return {};
}

// Reads the save that is there. A folder that takes no -shm file cannot be read the usual way;
// an immutable read can. A program that keeps the file locked even against readers leaves only
// the bytes on disk (`locked`): shown to the player, read again properly before anything is written.
Check readSave(const fs::path& path, Rows& loaded, bool& locked) {
  Check check = readExisting(path, loaded, ReadMode::Normal);
  if (check.fault != Fault::Unusable) return check;
  locked = check.code == SQLITE_BUSY || check.code == SQLITE_LOCKED;
  loaded.clear();
  Check second = readExisting(path, loaded, locked ? ReadMode::PastLock : ReadMode::Immutable);
  if (second.fault == Fault::Unusable || locked) second.reason = check.reason;
  return second;
}

// Moves a damaged save aside so the game starts fresh beside it; why not (logged), or empty.
std::string setAsideDamaged(const fs::path& path, const Check& check) {
  std::string error;
  const fs::path aside = moveAside(path, error);
  if (aside.empty()) {
    logError("prefs: ", path, " is not a usable preference file (", check.reason, ") and could not be moved aside (",
             error, "); nothing will be saved this run");
    return path.string() + " is damaged and could not be moved aside";
  }
  logError("prefs: ", path, " is not a usable preference file (", check.reason, "); moved it to ", aside,
           " and started fresh");
  return {};
}

}  // namespace

PrefStore::PrefStore() = default;

std::unique_ptr<PrefStore> PrefStore::inMemory() { return std::unique_ptr<PrefStore>(new PrefStore()); }

std::unique_ptr<PrefStore> PrefStore::open(const fs::path& dir) {
  auto store = inMemory();
  const fs::path path = dir / kFileName;
  store->path_ = path;
  store->mode_ = Mode::Never;
  fs::file_status st;
  if (std::string why = unusablePlace(dir, path, st); !why.empty()) {
    store->notSaving_ = std::move(why);
    return store;
  }
  Rows loaded;
  Check check;
  if (fs::exists(st)) {
    bool locked = false;
    check = readSave(path, loaded, locked);
    if (locked) {
      store->playOnLocked(std::move(loaded), check);
      return store;
    }
    if (check.fault == Fault::Unusable) {
      store->notSaving_ = path.string() + " cannot be read: " + check.reason;
      logError("prefs: cannot read ", path, ": ", check.reason,
               "; left it untouched, the game starts from first-run values and nothing will be "
               "saved this run");
      return store;
    }
    if (check.fault == Fault::Damaged) {
      if (std::string why = setAsideDamaged(path, check); !why.empty()) {
        store->notSaving_ = std::move(why);
        return store;
      }
      loaded.clear();
      check = {};
    }
  }
  store->startFrom(std::move(loaded), std::move(check));
  return store;
}

void PrefStore::playOnLocked(Rows loaded, const Check& check) {
  resync_ = true;
  mode_ = Mode::Retry;
  notSaving_ = path_.string() + " is locked by another program: " + check.reason;
  lastTry_ = std::chrono::steady_clock::now();
  if (check.fault != Fault::None) loaded.clear();
  if (check.fault == Fault::None)
    for (const auto& bad : check.badRows) unreadable_.insert(bad.first);
  for (auto& [key, value] : loaded) {
    loadedKeys_.insert(key);
    values_.insert_or_assign(std::move(key), std::move(value));
  }
  logError("prefs: cannot read ", path_, " the usual way (", check.reason, "); playing on the ", values_.size(),
           " keys on disk, and saving once the other program lets go of it (its keys are read again first)");
}

void PrefStore::startFrom(Rows loaded, Check check) {
  const fs::path& path = path_;
  // Keys read so far stay in memory whatever happens next: the player keeps their progress for
  // this run even when it cannot be saved.
  for (auto& [key, value] : loaded) {
    loadedKeys_.insert(key);
    values_.insert_or_assign(std::move(key), std::move(value));
  }
  for (const auto& bad : check.badRows) unreadable_.insert(bad.first);
  if (check.fault == Fault::Newer) {
    notSaving_ = path.string() + " was written by a newer version of the game";
    logError("prefs: ", path, " was written by a newer version of the game than this one (", check.reason,
             "); playing on its ", values_.size(),
             " readable keys, and this run's changes will not be saved so the newer save stays as it is");
    return;
  }
  for (const auto& [key, why] : check.badRows)
    logError("prefs: ", path, ": skipped the unreadable key '", shown(key), "' (", shown(why), ")");
  for (const std::string& key : check.repairedKeys) pending_.insert(key);
  dropRows_ = std::move(check.dropRows);
  copyAsideFirst_ = !check.badRows.empty() || !check.repairedKeys.empty() || check.repairMeta;

  const std::string error = openForWriting(kBusyTimeoutMs);
  if (!error.empty()) {
    mode_ = Mode::Retry;
    // A writer holding the file may change it before it lets go: read it again then.
    resync_ = error.find("locked") != std::string::npos;
    notSaving_ = path.string() + " cannot be written: " + error;
    lastTry_ = std::chrono::steady_clock::now();
    logError("prefs: cannot write ", path, " (", error, "); playing on its ", values_.size(),
             " saved keys, changes of this run cannot be saved until the file takes writes again");
    return;
  }
  if (!check.badRows.empty() || !check.repairedKeys.empty())
    logWarn("prefs: ", path, ": kept ", values_.size(), " keys, ", check.badRows.size(),
            " unreadable row(s) dropped and ", check.repairedKeys.size(), " repaired");
}

std::unique_ptr<PrefStore> PrefStore::openReadOnly(const fs::path& dir, std::string why) {
  auto store = inMemory();
  store->path_ = dir / kFileName;
  store->mode_ = Mode::Never;
  store->notSaving_ = std::move(why);
  std::error_code ec;
  if (!fs::is_regular_file(store->path_, ec)) return store;
  Rows loaded;
  Check check = readExisting(store->path_, loaded, ReadMode::Normal);
  if (check.fault == Fault::Unusable) {
    loaded.clear();
    check = readExisting(store->path_, loaded, ReadMode::PastLock);
  }
  if (check.fault != Fault::None && check.fault != Fault::Newer) {
    logError("prefs: cannot read ", store->path_, ": ", check.reason, "; this copy starts from first-run values");
    return store;
  }
  for (auto& [key, value] : loaded) store->values_.insert_or_assign(std::move(key), std::move(value));
  for (const auto& bad : check.badRows) store->unreadable_.insert(bad.first);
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
  std::string error = openWritable(path_, db_, busyTimeoutMs, dropRows_);
  if (error.empty()) {
    const auto prepare = [&](const char* sql, sqlite3_stmt*& stmt) {
      return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) == SQLITE_OK;
    };
    if (prepare("BEGIN IMMEDIATE", begin_) &&
        prepare("INSERT OR REPLACE INTO prefs(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)", upsert_) &&
        prepare("COMMIT", commitTx_) && prepare("ROLLBACK", rollback_)) {
      sqlite3_busy_timeout(db_, kBusyTimeoutMs);
      try {
        checkpointer_ = std::make_unique<WalCheckpointer>(path_);
        // Our hook replaces SQLite's automatic checkpoint, which would run inside a commit.
        sqlite3_wal_hook(
            db_,
            [](void* self, sqlite3*, const char*, int pages) {
              static_cast<WalCheckpointer*>(self)->committed(pages);
              return SQLITE_OK;
            },
            checkpointer_.get());
      } catch (const std::system_error&) {
        // No thread to spare: SQLite's own checkpoints inside commits still keep the log short.
      }
      dropRows_.clear();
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
  if (resync_) {
    Rows rows;
    Check check = readExisting(path_, rows, ReadMode::Normal, 0);
    if (check.fault == Fault::Unusable) return false;
    if (check.fault != Fault::None) {
      mode_ = Mode::Never;
      notSaving_ = path_.string() + " changed while it was locked: " + check.reason;
      logError("prefs: ", path_, " was changed by another program while it was locked (", check.reason,
               "); left it as it is and nothing of this run will be saved");
      return false;
    }
    adopt(std::move(rows), std::move(check));
  }
  const std::string error = openForWriting(0);
  if (!error.empty()) return false;
  resync_ = false;
  logInfo("prefs: ", path_, " takes writes again; saving from now on");
  return true;
}

void PrefStore::adopt(Rows rows, preffile::Check check) {
  int kept = 0, yielded = 0;
  for (auto& [key, value] : rows) {
    const bool pending = pending_.find(key) != pending_.end();
    // Changed this run over a value read from the save: the player's. Written this run over a
    // key this run had not seen (a first-run value, most likely): the save's.
    if (pending && loadedKeys_.count(key)) {
      ++kept;
      continue;
    }
    if (pending) {
      pending_.erase(key);
      ++yielded;
    }
    loadedKeys_.insert(key);
    values_.insert_or_assign(std::move(key), std::move(value));
  }
  for (const auto& [key, why] : check.badRows) {
    logError("prefs: ", path_, ": skipped the unreadable key '", shown(key), "' (", shown(why), ")");
    unreadable_.insert(key);
  }
  for (const std::string& key : check.repairedKeys) pending_.insert(key);
  dropRows_ = std::move(check.dropRows);
  copyAsideFirst_ = !check.badRows.empty() || !check.repairedKeys.empty() || check.repairMeta;
  logInfo("prefs: read ", path_, " again now that it is free: ", rows.size(), " keys; kept this run's changes to ",
          kept, ", took the save's value for ", yielded, " this run had not read");
}

PrefStore::~PrefStore() {
  retryNow();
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
    logWarn("prefs: key '", key, "' is stored as ", typeName(it->second.type), ", read as ", typeName(wanted),
            "; using the default");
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
                       : v.type == PrefType::Float ? std::bit_cast<uint32_t>(old.f) == std::bit_cast<uint32_t>(v.f)
                                                   : old.s == v.s);
    if (same) return;
    old = std::move(v);
  }
  if (pending_.find(key) == pending_.end()) pending_.emplace(it->first);
}

void PrefStore::setInt(std::string_view key, int32_t v) { write(key, PrefValue{PrefType::Int, v, 0, {}}); }

void PrefStore::setFloat(std::string_view key, float v) { write(key, PrefValue{PrefType::Float, 0, v, {}}); }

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
