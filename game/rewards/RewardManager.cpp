#include "game/rewards/RewardManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "game/rewards/LevelRewardTarget.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"

namespace game {

void RewardManager::startUp() {
  mainThread_ = std::this_thread::get_id();
  queue_ = &runtime().mainThread();
  Singleton<RewardManager>::startUp();
}

void RewardManager::noteRewardedRequest() { requestedBy_ = levelRewardRegistration(); }

void RewardManager::ManageAllRewards() {
  if (queue_ && std::this_thread::get_id() != mainThread_) {
    // Game state belongs to the main thread; a network that calls from its own goes through the queue.
    engine::Handle<RewardManager> h = engine::handleTo(this);
    queue_->post([h] {
      if (RewardManager* r = h.get()) r->ManageAllRewards();
    });
    return;
  }
  switch (RewardType) {
    case 1:
      countOffer(abFreeCash1, is3000, keys::AdsIncrement2000.name.c_str(), "ResetABFreeCash1", "ResetIS2000", is3000);
      return;
    case 2:
      countOffer(abFreeCash2, is5000, keys::AdsIncrement5000.name.c_str(), "ResetABFreeCash2", "ResetIS5000", is5000);
      return;
    case 3:
      countOffer(abFreeCash3, is10000, keys::AdsIncrement10000.name.c_str(), "ResetABFreeCash3", "ResetIS15000",
                 is10000);
      return;
    case 4:
      countOffer(abFreeCash4, is20000, keys::AdsIncrement20000.name.c_str(), "ResetABFreeCash4", "ResetIS50000",
                 is20000);
      return;
    case kClaim2: levelReward(abFreeTime, "ResetABFreeTime", false); return;
    case kRevive: levelReward(abRevive, "ResetABRevive", true); return;
    default: return;
  }
}

void RewardManager::countOffer(int32_t& guard, int32_t armed, const char* counterKey, const char* resetGuard,
                               const char* resetArmed, int32_t& armedField) {
  if (guard) return;
  if (armed != 1) return;
  guard = 1;
  Prefs p = prefs();
  const PrefKey<int32_t> key{counterKey, 0};
  p.addSaturating(key, 1);
  invoke(resetGuard, 1.0, [&guard] { guard = 0; });
  invoke(resetArmed, 1.0, [&armedField] { armedField = 0; });
}

void RewardManager::levelReward(int32_t& guard, const char* resetName, bool revive) {
  if (guard) return;
  LevelRewardTarget* level = levelRewardTarget();
  if (!level) {
    engine::logInfo("rewarded ad finished with no level running; ", revive ? "the revive" : "the double claim",
                    " is not applied");
    return;
  }
  if (levelRewardRegistration() != requestedBy_) {
    engine::logInfo("rewarded ad was asked for by an earlier level run; ", revive ? "the revive" : "the double claim",
                    " is not applied to this one");
    return;
  }
  if (!revive && !level->claimPanelOpen()) {
    engine::logInfo("rewarded ad finished with no claim open; nothing is doubled");
    return;
  }
  guard = 1;
  runtime().time().timeScale = 1.0f;
  if (revive)
    level->ReviveReward();
  else
    level->Claim2();
  invoke(resetName, 1.0, [&guard] { guard = 0; });
}

}  // namespace game
