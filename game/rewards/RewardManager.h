// Applies the reward of a watched rewarded ad. Alive across scene changes;
// found through Instance(). The reward effects come with the rewards layer.
#pragma once
#include <cstdint>

#include "game/state/Singleton.h"

namespace game {

class RewardManager : public Singleton<RewardManager> {
 public:
  static RewardManager* Instance() { return Ensure(); }  // never null

  int32_t RewardType = 0;
  int32_t is3000 = 0, is5000 = 0, is10000 = 0, is20000 = 0;
  void ManageAllRewards();
};

}  // namespace game
