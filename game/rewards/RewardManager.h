// Applies the reward of a watched rewarded ad. Alive across scene changes;
// found through Instance(). The reward effects come with the rewards layer.
#pragma once
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

namespace game {

class RewardManager : public engine::Behaviour {
 public:
  static RewardManager* Instance();  // never null (see Managers.h)

  int32_t RewardType = 0;
  int32_t is3000 = 0, is5000 = 0, is10000 = 0, is20000 = 0;
  void ManageAllRewards();

  void awake() override;

 private:
  friend struct ManagersAccess;
  static inline engine::Handle<RewardManager> _instance;
};

}  // namespace game
