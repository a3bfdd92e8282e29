// Our own game-services platform: a local player who signs in (or fails to, as
// configured), every posted score and each unlock with its date in services.db,
// reports on its own thread (one transaction each) with answers queued to the main
// thread, and the ServicesScreens. Made by the app; holds no rule of the game.
#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/sdk/services/GameServices.h"
#include "engine/sdk/services/ServicesStore.h"

namespace engine {

class Runtime;

struct LocalGameServicesOptions {
  enum class SignIn { Succeed, Fail, NeverAnswer };
  SignIn signIn = SignIn::Succeed;
  bool rejectReports = false;     // every score and achievement report answers "failed"
  double latencySeconds = 0.0;    // how long each answer takes on the service's thread
  std::filesystem::path dataDir;  // empty: nothing leaves memory
  std::string playerName = "Player";
  std::function<std::int64_t()> now;  // seconds since 1970; the system clock when empty
};

class LocalGameServices : public GameServices {
 public:
  LocalGameServices(Runtime& rt, GameServicesCatalogue catalogue, LocalGameServicesOptions options = {});
  ~LocalGameServices() override;  // finishes the reports already made, then stops the thread
  // The same, at once; the Runtime calls it as it goes, so a late answer never posts into its
  // queue however long the service is kept. Answers are dropped from then on; reports still saved.
  void stop();
  bool stopped() const { return stop_ && !worker_.joinable(); }

  void activate() override;
  void authenticate(std::function<void(SignInStatus)> done) override;
  bool isAuthenticated() const override;
  void reportScore(const std::string& leaderboardId, long long score, Done done) override;
  void reportProgress(const std::string& achievementId, double progress, Done done) override;
  void showLeaderboard(const std::string& leaderboardId) override;
  void showAchievements() override;

  // Blocks until every report made so far has run; its answers then wait in the main-thread queue.
  void waitIdle();
  // Reads for tests and tools; they wait for the reports made before them.
  std::vector<ScoreRecord> recentScores(const std::string& leaderboardId, int limit = 100);
  std::vector<AchievementRecord> achievementRecords();
  bool persistent() const { return persistent_; }
  std::filesystem::path databasePath() const;

 private:
  // What answers queued to the main thread may touch; they hold it weakly, so an answer
  // that arrives after the service is gone does nothing.
  struct Shared {
    Runtime* rt = nullptr;
    bool authenticated = false;  // main thread only
    GameServicesCatalogue catalogue;
  };
  using Job = std::function<void(ServicesStore&)>;
  void post(Job job);
  void run();
  void answer(std::function<void(Shared&)> fn);
  const AchievementInfo* find(const std::string& id) const;
  std::int64_t now() const;

  Runtime& rt_;
  std::size_t teardown_ = 0;  // the Runtime's call of stop(), cancelled if the service goes first
  bool runtimeGone_ = false;
  LocalGameServicesOptions options_;
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<ServicesStore> store_;
  bool persistent_ = false;
  bool activated_ = false;

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;
  bool running_ = false;  // a job is being run
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

}  // namespace engine
