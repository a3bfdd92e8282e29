/*
 * Serves the game's sign-in, score and achievement calls on this machine. Each such call becomes a
 * job; one worker thread runs the jobs in the order they were queued, against the store, and
 * answer() carries the outcome back to the main thread's queue. Whether a report is refused is
 * settled when it is made, since the sign-in flag belongs to the main thread. stop() ends the
 * answers first and lets queued jobs finish, so it has to run before the Runtime is gone.
 */
#include "engine/sdk/services/LocalGameServices.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/sdk/services/ServicesScreens.h"

namespace engine {

LocalGameServices::LocalGameServices(Runtime& rt, GameServicesCatalogue catalogue, LocalGameServicesOptions options)
    : rt_(rt), options_(std::move(options)), shared_(std::make_shared<Shared>()) {
  shared_->rt = &rt;
  shared_->catalogue = std::move(catalogue);
  store_ = ServicesStore::open(options_.dataDir);
  persistent_ = store_->persistent();
  worker_ = std::thread([this] { run(); });
  // The hook captures this, so the destructor has to cancel it if the service goes first; once the
  // hook has run, runtimeGone_ keeps the destructor from touching rt_.
  teardown_ = rt.atTeardown([this] {
    stop();
    runtimeGone_ = true;
  });
}

LocalGameServices::~LocalGameServices() {
  stop();
  if (!runtimeGone_) rt_.cancelTeardown(teardown_);
}

void LocalGameServices::stop() {
  {
    // stop_ is atomic, yet it is set under the mutex: otherwise the worker could test its wait
    // condition, miss the change, then sleep through the notify below and hang the join.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

std::filesystem::path LocalGameServices::databasePath() const { return store_->path(); }

// Jobs call this on the worker thread, so a clock given in the options has to work from there. A
// record's time is when its job ran, after the configured delay.
std::int64_t LocalGameServices::now() const {
  if (options_.now) return options_.now();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void LocalGameServices::post(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void LocalGameServices::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
      // Reports already made still land on the way out; only then does the thread end.
      if (jobs_.empty()) break;
      // Taking the job and setting running_ under one lock leaves waitIdle() no moment in which
      // the queue looks empty but the job has not run.
      job = std::move(jobs_.front());
      jobs_.pop_front();
      running_ = true;
    }
    if (options_.latencySeconds > 0 && !stop_)
      std::this_thread::sleep_for(std::chrono::duration<double>(options_.latencySeconds));
    // The mutex is free here because a job may call answer(), which locks it.
    job(*store_);
    {
      std::lock_guard lock(mutex_);
      running_ = false;
      if (jobs_.empty()) idle_.notify_all();
    }
  }
}

// Calling this from inside a job would wait for ever, as running_ stays true until that job
// returns.
void LocalGameServices::waitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return jobs_.empty() && !running_; });
}

void LocalGameServices::answer(std::function<void(Shared&)> fn) {
  {
    // Once the service is going, its Runtime may be too: answers are dropped, reports still saved.
    std::lock_guard lock(mutex_);
    // An answer that gets past this check still finds the Runtime: stop() joins the worker before
    // teardown goes on.
    if (stop_) return;
  }
  std::weak_ptr<Shared> weak = shared_;
  rt_.mainThread().post([weak, fn = std::move(fn)] {
    if (auto s = weak.lock()) fn(*s);
  });
}

const AchievementInfo* LocalGameServices::find(const std::string& id) const {
  for (const auto& a : shared_->catalogue.achievements)
    if (a.id == id) return &a;
  return nullptr;
}

void LocalGameServices::activate() {
  if (activated_) return;
  activated_ = true;
  logInfo("game services: local platform active, ",
          persistent_ ? "saving to " + store_->path().string() : std::string("keeping this run in memory"));
}

void LocalGameServices::authenticate(std::function<void(SignInStatus)> done) {
  activate();
  const auto mode = options_.signIn;
  post([this, mode, done = std::move(done)](ServicesStore&) {
    if (mode == LocalGameServicesOptions::SignIn::NeverAnswer) return;
    const bool ok = mode == LocalGameServicesOptions::SignIn::Succeed;
    answer([ok, done](Shared& s) {
      // Signed in as the answer arrives, so a report made before it finds the player signed out.
      s.authenticated = ok;
      if (done) done(ok ? SignInStatus::Success : SignInStatus::Failed);
    });
  });
}

bool LocalGameServices::isAuthenticated() const { return shared_->authenticated; }

void LocalGameServices::reportScore(const std::string& leaderboardId, long long score, Done done) {
  const bool known = leaderboardId == shared_->catalogue.leaderboardId;
  if (!known) logWarn("game services: no leaderboard \"", leaderboardId, "\"; the score ", score, " is refused");
  // Even a refused report goes through the queue, so done comes later and in turn, not from inside
  // this call. A score reported before the sign-in answer has landed stays refused, though sign-in
  // succeeds a moment later.
  const bool refuse = !known || !shared_->authenticated || options_.rejectReports;
  post([this, leaderboardId, score, refuse, done = std::move(done)](ServicesStore& store) {
    std::string error = refuse ? "refused" : store.addScore(leaderboardId, score, now());
    answer([error, refuse, done](Shared&) {
      if (!refuse && !error.empty()) logWarn("game services: could not save a score: ", error);
      if (done) done(error.empty());
    });
  });
}

void LocalGameServices::reportProgress(const std::string& achievementId, double progress, Done done) {
  const AchievementInfo* info = find(achievementId);
  if (!info) logWarn("game services: no achievement \"", achievementId, "\"; the report is refused");
  const bool refuse = !info || !shared_->authenticated || options_.rejectReports;
  post([this, achievementId, progress, refuse, done = std::move(done)](ServicesStore& store) {
    // Stays false for a refused report, since the store is not called, and so no toast follows.
    bool newlyUnlocked = false;
    std::string error = refuse ? "refused" : store.setProgress(achievementId, progress, now(), newlyUnlocked);
    answer([achievementId, error, refuse, newlyUnlocked, done](Shared& s) {
      if (!refuse && !error.empty()) logWarn("game services: could not save achievement ", achievementId, ": ", error);
      if (newlyUnlocked)
        for (const auto& a : s.catalogue.achievements)
          if (a.id == achievementId) ServicesScreens::in(*s.rt).toast(a);
      if (done) done(error.empty());
    });
  });
}

void LocalGameServices::showLeaderboard(const std::string& leaderboardId) {
  if (!shared_->authenticated) return;
  if (leaderboardId != shared_->catalogue.leaderboardId) {
    logWarn("game services: no leaderboard \"", leaderboardId, "\" to show");
    return;
  }
  // Reading in a job puts the query behind the reports already queued, so it sees scores posted
  // just before.
  post([this, leaderboardId](ServicesStore& store) {
    ServicesScreens::LeaderboardView v;
    v.best = store.best(leaderboardId);
    v.recent = store.recent(leaderboardId, ServicesScreens::kRecentRows);
    v.posts = store.scoreCount(leaderboardId);
    v.player = options_.playerName;
    answer([v = std::move(v)](Shared& s) mutable {
      v.title = s.catalogue.leaderboardTitle;
      ServicesScreens::in(*s.rt).showLeaderboard(v);
    });
  });
}

void LocalGameServices::showAchievements() {
  if (!shared_->authenticated) return;
  post([this](ServicesStore& store) {
    answer([records = store.achievements()](Shared& s) {
      std::vector<ServicesScreens::AchievementView> list;
      for (const auto& a : s.catalogue.achievements) {
        ServicesScreens::AchievementView v{a, false, 0};
        // The catalogue decides the list and its order: a saved record whose id is not in it is
        // not shown, and one whose unlockedAt is 0 leaves its entry locked.
        for (const auto& r : records)
          if (r.id == a.id && r.unlockedAt > 0) {
            v.unlocked = true;
            v.unlockedAt = r.unlockedAt;
          }
        list.push_back(std::move(v));
      }
      ServicesScreens::in(*s.rt).showAchievements(list);
    });
  });
}

std::vector<ScoreRecord> LocalGameServices::recentScores(const std::string& leaderboardId, int limit) {
  waitIdle();
  std::lock_guard lock(mutex_);  // the thread is idle and cannot pick up a job while this is held
  return store_->recent(leaderboardId, limit);
}

std::vector<AchievementRecord> LocalGameServices::achievementRecords() {
  waitIdle();
  std::lock_guard lock(mutex_);
  return store_->achievements();
}

}  // namespace engine
