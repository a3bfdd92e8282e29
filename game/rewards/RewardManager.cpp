#include "game/rewards/RewardManager.h"

#include "engine/core/Runtime.h"
#include "game/state/NotYetWired.h"

namespace game {

void RewardManager::ManageAllRewards() { notYetWired("RewardManager", "ManageAllRewards"); }

}  // namespace game
