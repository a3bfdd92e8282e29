// Turns a watched rewarded ad into the effect the asking screen armed: a
// counted ad for one of the four free-coin offers (types 1 to 4), the level's
// doubled claim (5) or the revive of the car (6). Alive across scene changes;
// found through Instance(). An offer's ad counts once per arming; the level
// types have a 1 s guard, so a repeated reward notification applies once. The level effects go through
// LevelRewardTarget and only to the run of the level that asked.
#pragma once
#include <cstdint>
#include <thread>

#include "game/state/PrefKey.h"
#include "game/state/Singleton.h"

namespace engine {
class MainThreadQueue;
}

namespace game {

class RewardManager : public Singleton<RewardManager> {
 public:
  static RewardManager* Instance() { return Ensure(); }  // never null
  static constexpr int32_t kClaim2 = 5, kRevive = 6;

  int32_t RewardType = 0;
  int32_t is3000 = 0, is5000 = 0, is10000 = 0, is20000 = 0;
  // Applies the pending reward. Safe from any thread: off the main one it is queued there first.
  void ManageAllRewards();
  // The ad manager's note that a rewarded ad was asked for now, by the screen on show now.
  void noteRewardedRequest();

 protected:
  void startUp() override;

 private:
  void countOffer(int32_t& armed, const PrefKey<int32_t>& counter);
  void levelReward(int32_t& guard, const char* resetName, bool revive);

  int32_t abFreeTime = 0, abRevive = 0;
  std::uint64_t requestedBy_ = 0;  // the level registration current when the ad was asked for
  std::thread::id mainThread_;
  engine::MainThreadQueue* queue_ = nullptr;
};

}  // namespace game
