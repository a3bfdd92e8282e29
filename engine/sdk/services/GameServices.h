// The game-services platform as the game sees it: sign-in, score and achievement
// reports with answer callbacks, and the platform's own screens. The app picks one
// implementation at start-up and hands it to the Runtime; answers always run on the
// main thread. It knows no rule of the game about what earns an achievement.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class SignInStatus { Success, Failed, Unavailable };
const char* toString(SignInStatus s);

// What the platform knows of the game's resources (a real platform keeps this in
// its developer console; ours is handed the same facts at start-up).
struct AchievementInfo {
  std::string id, name, description;
};
struct GameServicesCatalogue {
  std::string leaderboardId;
  std::string leaderboardTitle;
  std::vector<AchievementInfo> achievements;
};

class GameServices {
 public:
  using Done = std::function<void(bool ok)>;
  virtual ~GameServices() = default;

  virtual void activate() = 0;
  // Answers once through `done`, or never when the platform does not answer.
  virtual void authenticate(std::function<void(SignInStatus)> done) = 0;
  virtual bool isAuthenticated() const = 0;
  virtual void reportScore(const std::string& leaderboardId, long long score, Done done) = 0;
  // progress in percent; 100 or more unlocks.
  virtual void reportProgress(const std::string& achievementId, double progress, Done done) = 0;
  virtual void showLeaderboard(const std::string& leaderboardId) = 0;
  virtual void showAchievements() = 0;
};

// No platform at all: sign-in answers Unavailable at once and nothing is ever reported.
class NullGameServices : public GameServices {
 public:
  void activate() override {}
  void authenticate(std::function<void(SignInStatus)> done) override {
    if (done) done(SignInStatus::Unavailable);
  }
  bool isAuthenticated() const override { return false; }
  void reportScore(const std::string&, long long, Done done) override {
    if (done) done(false);
  }
  void reportProgress(const std::string&, double, Done done) override {
    if (done) done(false);
  }
  void showLeaderboard(const std::string&) override {}
  void showAchievements() override {}
};

inline const char* toString(SignInStatus s) {
  switch (s) {
    case SignInStatus::Success: return "success";
    case SignInStatus::Failed: return "failed";
    case SignInStatus::Unavailable: return "unavailable";
  }
  return "unknown";
}

}  // namespace engine
