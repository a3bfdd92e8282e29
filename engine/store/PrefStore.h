// The game's preference store: typed keys held in memory, saved to <dir>/prefs.db (SQLite, WAL)
// one transaction per commit. The runtime creates one at start-up, owns it and commits it at the
// end of every frame; it knows no key of the game (game/state/ keeps the catalogue).
// Single-threaded: call it from the main loop only.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/Committable.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class PrefType { Int, Float, String };

struct PrefValue {
  PrefType type;
  int32_t i = 0;
  float f = 0;
  std::string s;
};

class PrefStore : public Committable {
 public:
  // Opens or creates <dir>/prefs.db. A file that is not ours or not readable as SQLite is renamed
  // aside to prefs.db.damaged-<YYYYmmdd-HHMMSS> and a fresh store is started. When the directory
  // cannot be created or written, the store lives in memory only (persistent() == false).
  // Every one of these faults is logged as one error line; none of them throws.
  static std::unique_ptr<PrefStore> open(const std::filesystem::path& dir);
  static std::unique_ptr<PrefStore> inMemory();

  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;
  ~PrefStore() override;  // commits pending writes

  bool hasKey(std::string_view key) const;
  // A missing key reads as 0 / 0.0f / "". So does a key of another type, with one warning per key.
  int32_t getInt(std::string_view key) const;
  float getFloat(std::string_view key) const;
  std::string getString(std::string_view key) const;
  std::optional<PrefType> typeOf(std::string_view key) const;

  // Writing a key with another type replaces its type and value. Writing the value a key already
  // holds (same type, same bits) leaves nothing pending.
  void setInt(std::string_view key, int32_t v);
  void setFloat(std::string_view key, float v);
  void setString(std::string_view key, std::string_view v);

  bool hasPending() const override;
  // Writes every pending key in one transaction: all of them land or none. Returns true when
  // nothing was pending (no I/O at all) or everything landed; on failure logs an error and keeps
  // the writes pending for the next call. Never throws.
  bool commit() override;

  std::vector<std::pair<std::string, PrefValue>> all() const;  // sorted by key, for state dumps
  bool persistent() const;
  const std::filesystem::path& filePath() const;  // empty for in-memory

 private:
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  using ValueMap = std::unordered_map<std::string, PrefValue, KeyHash, std::equal_to<>>;
  using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

  PrefStore() = default;
  const PrefValue* readAs(std::string_view key, PrefType wanted) const;
  // Stores v under key unless the key already holds exactly v; then nothing becomes pending.
  void write(std::string_view key, PrefValue v);
  // Returns SQLite's message when the transaction did not land (and was rolled back).
  std::string writeTransaction();
  void closeDb();

  ValueMap values_;
  KeySet pending_;
  mutable KeySet warnedKeys_;
  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* commitTx_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  std::string lastCommitError_;  // a failing disk is reported once, not once per frame
};

}  // namespace engine
