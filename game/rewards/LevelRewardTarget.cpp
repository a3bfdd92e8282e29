/*
 * Holds the one current target and a number that moves on with each set and each clear that takes
 * effect, which RewardManager compares to tell level runs apart.
 */
#include "game/rewards/LevelRewardTarget.h"

#include "engine/core/Runtime.h"

namespace game {
namespace {
LevelRewardTarget* g_target = nullptr;
std::uint64_t g_registration = 0;
engine::StaticReset resetTarget([] {
  g_target = nullptr;
  g_registration = 0;
});
}  // namespace

LevelRewardTarget* levelRewardTarget() { return g_target; }
void setLevelRewardTarget(LevelRewardTarget* target) {
  g_target = target;
  // Moves on even if the same pointer is set again.
  ++g_registration;
}
void clearLevelRewardTarget(const LevelRewardTarget* target) {
  if (g_target == target) {
    g_target = nullptr;
    ++g_registration;
  }
}
std::uint64_t levelRewardRegistration() { return g_registration; }

}  // namespace game
