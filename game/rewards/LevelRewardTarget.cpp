#include "game/rewards/LevelRewardTarget.h"

#include "engine/core/Runtime.h"

namespace game {
namespace {
LevelRewardTarget* g_target = nullptr;
engine::StaticReset resetTarget([] { g_target = nullptr; });
}  // namespace

LevelRewardTarget* levelRewardTarget() { return g_target; }
void setLevelRewardTarget(LevelRewardTarget* target) { g_target = target; }
void clearLevelRewardTarget(const LevelRewardTarget* target) {
  if (g_target == target) g_target = nullptr;
}

}  // namespace game
