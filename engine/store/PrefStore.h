// The game's preference store: typed keys held in memory, saved to <dir>/prefs.db (SQLite, WAL)
// one transaction per commit. The runtime creates one at start-up, owns it and commits it at the
// end of every frame; it knows no key of the game (game/state/ keeps the catalogue). Main thread
// only (its helper thread just checkpoints the log, on a connection of its own).
#pragma once
#include <chrono>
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

class WalCheckpointer;
namespace preffile {
struct Check;
}

enum class PrefType { Int, Float, String };

struct PrefValue {
  PrefType type;
  int32_t i = 0;
  float f = 0;
  std::string s;
};

class PrefStore : public Committable {
 public:
  // Opens or creates <dir>/prefs.db. Never throws; every fault is logged with the file's name and
  // what the player keeps:
  // - not a database, or another program's: renamed aside to prefs.db.damaged-<stamp>, fresh start;
  // - cannot be written (read-only file or folder, full disk, locked by another program): runs on
  //   the loaded keys, and saves from the first commit that finds the file writable again;
  // - rows that cannot be read: the good ones are kept, the file is copied aside byte for byte to
  //   prefs.db.before-repair-<stamp> before anything is written to it;
  // - written by a newer schema, or a directory (or device) in the file's place: runs on what can
  //   be read and never writes to it;
  // - cannot be read at all (no permission, locked even against readers): runs from first-run
  //   values and never writes to it, so a readable save is never replaced by them.
  static std::unique_ptr<PrefStore> open(const std::filesystem::path& dir);
  static std::unique_ptr<PrefStore> inMemory();
  // Plays on what <dir>/prefs.db holds and never writes a byte to the folder (another copy of the
  // game is saving there); `why` is its notSavingReason().
  static std::unique_ptr<PrefStore> openReadOnly(const std::filesystem::path& dir, std::string why);

  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;
  ~PrefStore() override;  // commits pending writes

  bool hasKey(std::string_view key) const;
  // True for a key whose row is in the file but could not be read this run (hasKey is false for
  // it): first-run code must not take it for a missing key and write its group over the save.
  bool unreadable(std::string_view key) const { return unreadable_.find(key) != unreadable_.end(); }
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

  // True while some write has not reached the disk; a store that cannot save keeps them.
  bool hasPending() const override;
  // Writes every pending key in one transaction: all of them land or none. Returns true when
  // nothing was pending (no I/O at all) or everything landed; on failure logs an error (once per
  // distinct cause) and keeps the writes pending for the next call. Never throws.
  bool commit() override;
  // Why this run's changes are not being saved, naming the file; empty while saving works (and
  // always for inMemory()).
  std::string notSavingReason() const;
  // A save that could not be written is retried by commit() at most this often (default 1 s):
  // reopening costs more than a frame should spend on every frame.
  void setRetryInterval(std::chrono::milliseconds interval) { retryInterval_ = interval; }
  // The next commit() tries the file again however recently it last did: for the last save
  // before quitting or going to the background.
  void retryNow() { lastTry_ = {}; }

  std::vector<std::pair<std::string, PrefValue>> all() const;  // sorted by key, for state dumps
  bool persistent() const;
  const std::filesystem::path& filePath() const;  // empty for inMemory()

 private:
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  using ValueMap = std::unordered_map<std::string, PrefValue, KeyHash, std::equal_to<>>;
  using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

  // Memory: inMemory(), commits are free. Writable: db_ is open. Retry: the file could not be
  // written, commit() tries again. Never: nothing of this run may reach the disk.
  enum class Mode { Memory, Writable, Retry, Never };

  PrefStore();
  // Opens the write connection (after copying the original aside when rows were repaired);
  // returns why not, or empty on success.
  std::string openForWriting(int busyTimeoutMs);
  // open()'s ends: a save another program holds locked, played on from what is on disk; and
  // what was read taken in, the file then opened for writing.
  void playOnLocked(std::vector<std::pair<std::string, PrefValue>> loaded, const preffile::Check& check);
  void startFrom(std::vector<std::pair<std::string, PrefValue>> loaded, preffile::Check check);
  bool retryOpen();
  // Takes in what a fresh read of the file found, after a lock kept this run from reading it
  // properly: the save's keys, except those this run changed over a value it had read.
  void adopt(std::vector<std::pair<std::string, PrefValue>> rows, preffile::Check check);
  const PrefValue* readAs(std::string_view key, PrefType wanted) const;
  // Stores v under key unless the key already holds exactly v; then nothing becomes pending.
  void write(std::string_view key, PrefValue v);
  // Returns SQLite's message when the transaction did not land (and was rolled back).
  std::string writeTransaction();
  void closeDb();

  Mode mode_ = Mode::Memory;
  std::unique_ptr<WalCheckpointer> checkpointer_;
  ValueMap values_;
  KeySet pending_;
  std::vector<int64_t> dropRows_;  // rowids of unreadable rows, removed by the first write
  bool copyAsideFirst_ = false;    // the file is repaired: keep the original before writing
  std::string notSaving_;
  std::chrono::milliseconds retryInterval_{1000};
  std::chrono::steady_clock::time_point lastTry_{};
  mutable KeySet warnedKeys_;
  KeySet loadedKeys_;    // keys read from the file (what this run's writes went over)
  bool resync_ = false;  // the file was locked: read it again before the first write
  KeySet unreadable_;    // rows skipped at load, for the whole run (dropped from the file on repair)
  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* commitTx_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  std::string lastCommitError_;  // a failing disk is reported once, not once per frame
};

}  // namespace engine
