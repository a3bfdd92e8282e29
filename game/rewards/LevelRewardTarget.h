// What a running level offers the reward manager: doubling the open claim and
// reviving the car at its last checkpoint. The level's controller registers
// itself when it starts and unregisters when it is destroyed, so a reward that
// arrives after the level unloaded finds nobody and pays nothing.
#pragma once
#include <cstdint>

namespace game {

class LevelRewardTarget {
 public:
  virtual ~LevelRewardTarget() = default;
  // True only while the claim panel is on screen and not yet claimed.
  virtual bool claimPanelOpen() const = 0;
  // Doubles the level's coin reward and goes on to the result (a watched "Claim*2" ad).
  virtual void Claim2() = 0;
  // Puts the car back at its last checkpoint, closes the fail panel and resumes time.
  virtual void ReviveReward() = 0;
};

// The running level, or null between levels. Main thread only.
LevelRewardTarget* levelRewardTarget();
void setLevelRewardTarget(LevelRewardTarget* target);
// Clears the registration only if it still names this target.
void clearLevelRewardTarget(const LevelRewardTarget* target);
// Changes with every registration, so a reward asked for by one run of a level
// is not paid to the next run (a restart registers anew).
std::uint64_t levelRewardRegistration();

}  // namespace game
