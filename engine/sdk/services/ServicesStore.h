// The local platform's file, <dir>/services.db (SQLite, WAL): every posted score
// with its date and each achievement's progress and unlock date. Apart from the
// game's prefs.db on purpose, so nothing here can touch the player's progress.
// Owned by LocalGameServices, used by one thread at a time; not thread-safe itself.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace engine {

struct ScoreRecord {
  long long score = 0;
  std::int64_t postedAt = 0;  // seconds since 1970 (UTC)
};

struct AchievementRecord {
  std::string id;
  double progress = 0;          // percent, 0..100
  std::int64_t unlockedAt = 0;  // 0 while locked
};

class ServicesStore {
 public:
  static constexpr const char* kFileName = "services.db";
  // Opens or creates <dir>/services.db; an empty dir keeps everything in memory. A file
  // that is not ours or not readable as SQLite is moved aside to
  // services.db.damaged-<YYYYmmdd-HHMMSS> and a fresh one started; one that cannot be
  // opened for other reasons (permissions, a newer schema) is left alone and the run
  // keeps its reports in memory. Each fault is one log line; never throws, never null.
  // Call on the main thread: it logs.
  static std::unique_ptr<ServicesStore> open(const std::filesystem::path& dir);
  ~ServicesStore();
  ServicesStore(const ServicesStore&) = delete;
  ServicesStore& operator=(const ServicesStore&) = delete;

  bool persistent() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }

  // Each write is one transaction; an empty result means it landed, else SQLite's message.
  std::string addScore(const std::string& leaderboard, long long score, std::int64_t at);
  // Keeps the highest progress seen; the first report reaching 100 stamps the unlock date.
  std::string setProgress(const std::string& achievement, double progress, std::int64_t at, bool& newlyUnlocked);

  std::optional<ScoreRecord> best(const std::string& leaderboard) const;
  std::vector<ScoreRecord> recent(const std::string& leaderboard, int limit) const;
  std::size_t scoreCount(const std::string& leaderboard) const;
  std::vector<AchievementRecord> achievements() const;

 private:
  ServicesStore() = default;
  std::string exec(const char* sql);
  sqlite3* db_ = nullptr;
  std::filesystem::path path_;
};

}  // namespace engine
