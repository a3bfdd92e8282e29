// The game-services manager: signs in at start, posts the total score, reports the
// twenty-three achievements and opens the platform's screens, through the Runtime's
// GameServices. One object for the whole run, found through Instance(). The bands of
// a finished level are here; the menus, garage and free drive call single operations.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Task.h"
#include "engine/sdk/services/GameServices.h"
#include "game/state/Singleton.h"

namespace game {

struct ServicesSettings;

class ZephManager : public Singleton<ZephManager> {
 public:
  static ZephManager* Instance() { return Ensure(); }  // never null

  std::string LeaderboardID;                   // set in the scene
  std::array<std::string, 23> AchievementIDs;  // set in the scene; UnlockAchievmentNN reports [NN - 1]
  double signInTimeoutSeconds = 20.0;          // real seconds before a silent sign-in is logged
  // The scene's set-up: ids and sign-in patience from the services settings.
  void useSettings(const ServicesSettings& s);

  void ZephSignIn();
  void ProcessAuthentication(engine::SignInStatus status);
  void postScore(long long score);
  void UnlockAchievment01();
  void UnlockAchievment02();
  void UnlockAchievment03();
  void UnlockAchievment04();
  void UnlockAchievment05();
  void UnlockAchievment06();
  void UnlockAchievment07();
  void UnlockAchievment08();
  void UnlockAchievment09();
  void UnlockAchievment10();
  void UnlockAchievment11();
  void UnlockAchievment12();
  void UnlockAchievment13();
  void UnlockAchievment14();
  void UnlockAchievment15();
  void UnlockAchievment16();
  void UnlockAchievment17();
  void UnlockAchievment18();
  void UnlockAchievment19();
  void UnlockAchievment20();
  void UnlockAchievment21();
  void UnlockAchievment22();
  void UnlockAchievment23();
  void ShowLeaderboard();
  void ShowAchievement();
  // A finished level's reports, called by the level in this order: on the stored total
  // score before this level's score is added (score achievements, then the leaderboard
  // post of that total); on both modes' stored levels, whichever mode was played; on the
  // star total after this level's stars. Each test stands on its own.
  void reportCompletionScore(int32_t score);
  void reportCompletionLevels(int32_t selectedLevel, int32_t selectedLevel1);
  void reportCompletionStars(int32_t totalStars);

  // Whether another title is installed; any fault of the platform's query reads as false.
  bool IsAppInstalled(const std::string& bundleID);

  void start() override;

 protected:
  void startUp() override;

 private:
  engine::GameServices* services() const;
  bool signedIn() const;
  void unlock(int number);
  engine::Task watchSignIn(std::uint64_t attempt);
  std::uint64_t signInAttempt_ = 0;
  bool answered_ = false;
};

}  // namespace game
