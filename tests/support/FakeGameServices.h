// A game-services platform for tests: signs in (or not) at once and records
// every report it is given, in order. Installed through HarnessOptions::services
// when a test wants to see what the game reported.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/sdk/services/GameServices.h"
#include "game/services/ServicesSettings.h"
#include "tests/support/ShippedData.h"

namespace testkit {

class FakeGameServices : public engine::GameServices {
 public:
  bool signInSucceeds = true;
  bool accept = true;
  std::vector<std::pair<std::string, long long>> scores;  // leaderboard id, score
  std::vector<std::string> achievements;                  // ids, one per report
  int leaderboardScreens = 0, achievementScreens = 0;

  void activate() override { activated = true; }
  void authenticate(std::function<void(engine::SignInStatus)> done) override {
    signedIn = signInSucceeds;
    if (done) done(signedIn ? engine::SignInStatus::Success : engine::SignInStatus::Failed);
  }
  bool isAuthenticated() const override { return signedIn; }
  void reportScore(const std::string& id, long long score, Done done) override {
    scores.emplace_back(id, score);
    if (done) done(accept);
  }
  void reportProgress(const std::string& id, double, Done done) override {
    achievements.push_back(id);
    if (done) done(accept);
  }
  void showLeaderboard(const std::string&) override { ++leaderboardScreens; }
  void showAchievements() override { ++achievementScreens; }

  // The reports as achievement numbers (1..23) of the shipped settings (what the harness apps
  // load); 0 for an unknown id.
  std::vector<int> numbers() const {
    std::vector<int> out;
    const auto& list = shippedServices().achievements;
    for (const auto& id : achievements) {
      int n = 0;
      for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id) n = int(i) + 1;
      out.push_back(n);
    }
    return out;
  }

  bool activated = false;
  bool signedIn = false;
};

// For HarnessOptions::services: the app runs on this fake.
inline std::function<std::shared_ptr<engine::GameServices>(engine::Runtime&)> use(std::shared_ptr<FakeGameServices> f) {
  return [f](engine::Runtime&) { return f; };
}

}  // namespace testkit
