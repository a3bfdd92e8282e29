#include "game/services/ZephManager.h"

#include <string>

#include "engine/core/Runtime.h"
#include "game/state/Keys.h"
#include "game/state/NotYetWired.h"
#include "game/state/Prefs.h"

namespace game {

void ZephManager::startUp() {
  Singleton::startUp();
  if (isTheInstance()) prefs().createIfMissing(keys::ZephLoggedIn);
}

void ZephManager::postScore(long long) { notYetWired("ZephManager", "postScore"); }
void ZephManager::ShowLeaderboard() { notYetWired("ZephManager", "ShowLeaderboard"); }
void ZephManager::ShowAchievement() { notYetWired("ZephManager", "ShowAchievement"); }

void ZephManager::unlock(int n) {
  achievementRequests.push_back(n);
  notYetWired("ZephManager", "UnlockAchievment" + std::string(n < 10 ? "0" : "") + std::to_string(n));
}

void ZephManager::UnlockAchievment01() { unlock(1); }
void ZephManager::UnlockAchievment02() { unlock(2); }
void ZephManager::UnlockAchievment03() { unlock(3); }
void ZephManager::UnlockAchievment04() { unlock(4); }
void ZephManager::UnlockAchievment05() { unlock(5); }
void ZephManager::UnlockAchievment06() { unlock(6); }
void ZephManager::UnlockAchievment07() { unlock(7); }
void ZephManager::UnlockAchievment08() { unlock(8); }
void ZephManager::UnlockAchievment09() { unlock(9); }
void ZephManager::UnlockAchievment10() { unlock(10); }
void ZephManager::UnlockAchievment11() { unlock(11); }
void ZephManager::UnlockAchievment12() { unlock(12); }
void ZephManager::UnlockAchievment13() { unlock(13); }
void ZephManager::UnlockAchievment14() { unlock(14); }
void ZephManager::UnlockAchievment15() { unlock(15); }
void ZephManager::UnlockAchievment16() { unlock(16); }
void ZephManager::UnlockAchievment17() { unlock(17); }
void ZephManager::UnlockAchievment18() { unlock(18); }
void ZephManager::UnlockAchievment19() { unlock(19); }
void ZephManager::UnlockAchievment20() { unlock(20); }
void ZephManager::UnlockAchievment21() { unlock(21); }
void ZephManager::UnlockAchievment22() { unlock(22); }
void ZephManager::UnlockAchievment23() { unlock(23); }

}  // namespace game
