#include "engine/store/private/PrefFile.h"

#include <algorithm>
#include <bit>
#include <ctime>
#include <limits>
#include <optional>

#include "engine/core/Log.h"

namespace engine::preffile {
namespace {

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
  if (digits == text.size() || text.size() > 12 || text.find_first_not_of("0123456789", digits) != std::string::npos)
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
      if (sqlite3_column_type(s, 4) == SQLITE_TEXT) return PrefValue{PrefType::String, 0, 0, columnText(s, 4)};
      why = "string without text";
      return std::nullopt;
    default: why = "unknown type code " + columnText(s, 1); return std::nullopt;
  }
}

// Every readable row into `out`; the unreadable ones into the check, each once.
int readRows(sqlite3* db, Rows& out, Check& check) {
  return forEachRow(db, "SELECT key, type, ival, fval, sval, rowid FROM prefs", [&](sqlite3_stmt* s) {
    std::string why = "key is not text";
    bool repaired = false;
    std::optional<PrefValue> v;
    const bool textKey = sqlite3_column_type(s, 0) == SQLITE_TEXT;
    if (textKey) v = rowValue(s, why, repaired);
    const std::string key = columnText(s, 0);
    if (v) {
      if (repaired) check.repairedKeys.push_back(key);
      out.emplace_back(key, std::move(*v));
      return;
    }
    check.badRows.emplace_back(key, why);
    // By rowid: a key that is not text cannot be named in a DELETE that would match it.
    check.dropRows.push_back(sqlite3_column_int64(s, 5));
  });
}

int openReadOnly(const fs::path& path, DbPtr& db, bool immutable, int busyMs) {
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
    // A writer mid-commit holds the file only briefly; start-up may wait.
    sqlite3_busy_timeout(raw, busyMs);
  }
  return rc;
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

bool companionsExist(const fs::path& path) {
  std::error_code ec;
  for (const char* c : {"-wal", "-shm", "-journal"})
    if (fs::exists(withSuffix(path, c), ec) || ec) return true;
  return false;
}

Check readFile(const fs::path& path, Rows& out, ReadMode mode, int busyMs) {
  const bool immutable = mode != ReadMode::Normal || !companionsExist(path);
  DbPtr db;
  int rc = openReadOnly(path, db, immutable, busyMs);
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
    if (found != kMetaColumns) return damaged("table meta has (" + found + "), expected (" + kMetaColumns + ")");
    std::optional<int64_t> version;
    rc = forEachRow(db.get(), "SELECT value FROM meta WHERE name = 'schema_version'", [&](sqlite3_stmt* s) {
      if (sqlite3_column_type(s, 0) == SQLITE_INTEGER) version = sqlite3_column_int64(s, 0);
    });
    if (rc != SQLITE_OK) return fromSqlite(db.get(), rc);
    if (version && *version > kSchemaVersion) {
      // A newer build may have changed the layout: read what still reads the old way.
      check.fault = Fault::Newer;
      check.reason =
          "schema version " + std::to_string(*version) + ", this build knows " + std::to_string(kSchemaVersion);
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

  if (mode != ReadMode::PastLock) {
    std::string integrity;
    rc = forEachRow(db.get(), "PRAGMA integrity_check(1)", [&](sqlite3_stmt* s) { integrity = columnText(s, 0); });
    if (rc != SQLITE_OK) return fromSqlite(db.get(), rc);
    // SQLite reports over several lines; the log keeps one line per event.
    std::replace(integrity.begin(), integrity.end(), '\n', ' ');
    if (integrity != "ok") return damaged("integrity check failed: " + integrity);
  }

  rc = readRows(db.get(), out, check);
  if (rc != SQLITE_OK) return fromSqlite(db.get(), rc);
  return check;
}

}  // namespace

Check readExisting(const fs::path& path, Rows& out, ReadMode mode, int busyMs) {
  Check result = readFile(path, out, mode, busyMs);
  if (mode == ReadMode::PastLock && result.fault == Fault::Damaged) {
    // A file read past a lock may be torn mid-checkpoint: never a reason to move it aside.
    result.fault = Fault::Unusable;
    result.code = SQLITE_BUSY;
  }
  return result;
}

fs::path moveAside(const fs::path& path, std::string& error, std::string_view owner) {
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
    if (ec) logError(owner, ": could not move ", from, " aside: ", ec.message());
  }
  return target;
}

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

}  // namespace engine::preffile
