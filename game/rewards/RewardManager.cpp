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
    case 1: countOffer(is3000, keys::AdsIncrement2000); return;
    case 2: countOffer(is5000, keys::AdsIncrement5000); return;
    case 3: countOffer(is10000, keys::AdsIncrement10000); return;
    case 4: countOffer(is20000, keys::AdsIncrement20000); return;
    case kClaim2: levelReward(abFreeTime, "ResetABFreeTime", false); return;
    case kRevive: levelReward(abRevive, "ResetABRevive", true); return;
    default: return;
  }
}

// Each arming (a press of the offer's watch button) counts the one ad it asked for, and the count
// disarms it at once: a repeated notice of the same ad finds it disarmed, while the next press's
// ad counts however soon it follows. (A guard of a second after each count, with the flag cleared
// a second later, dropped ads watched back to back and even cleared the next press's arming.)
void RewardManager::countOffer(int32_t& armed, const PrefKey<int32_t>& counter) {
  if (armed != 1) return;
  armed = 0;
  prefs(runtime()).addSaturating(counter, 1);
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
