// The game-services manager: sign-in, leaderboard and achievements. Alive
// across scene changes; found through Instance(). Reporting comes with the
// game-services layer; until then operations log once.
#pragma once
#include <vector>

#include "game/state/Singleton.h"

namespace game {

class ZephManager : public Singleton<ZephManager> {
 public:
  static ZephManager* Instance() { return Ensure(); }  // never null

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

  // Achievement numbers asked for, in order (tests read it).
  std::vector<int> achievementRequests;

  void startUp() override;

 private:
  void unlock(int number);
};

}  // namespace game
