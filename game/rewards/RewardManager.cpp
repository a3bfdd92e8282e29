#include "game/rewards/RewardManager.h"

#include "engine/core/Runtime.h"
#include "game/state/Managers.h"
#include "game/state/NotYetWired.h"

namespace game {

RewardManager* RewardManager::Instance() {
  if (auto* p = _instance.get()) return p;
  if (auto* rt = engine::Runtime::current())
    if (auto* found = rt->findObjectOfType<RewardManager>(true)) {
      _instance = engine::handleTo(found);
      rt->dontDestroyOnLoad(found->gameObject());
      return found;
    }
  return ensureManagers().rewards;
}

void RewardManager::awake() {
  if (!_instance.get()) {
    _instance = engine::handleTo(this);
    runtime().dontDestroyOnLoad(gameObject());
  } else if (_instance.get() != this) {
    runtime().destroy(gameObject());
  }
}

void RewardManager::ManageAllRewards() { notYetWired("RewardManager", "ManageAllRewards"); }

}  // namespace game
