// Holds the driving world still while a full-screen ad covers it: a phone sends
// the game to the background for the ad, and the run must not go on behind it
// (the car driving blind, the run timer and the intro counting). Whatever time
// scale the game sets meanwhile is kept and comes back when the last ad closes.
// On the controller object of the level scenes and of free drive.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/sdk/ads/AdSdks.h"

namespace game {

class AdTimeFreeze : public engine::Behaviour {
 public:
  bool holding() const { return holding_; }

  void update() override { step(); }
  // Also after the other behaviours: a step that set the time scale during this frame waits no longer.
  void lateUpdate() override { step(); }

 private:
  void step() {
    float& scale = runtime().time().timeScale;
    if (adOpen()) {
      // A non-zero scale here is the game's own: the first of this ad, or one set under it (a reward).
      if (!holding_ || scale != 0.0f) restore_ = scale;
      holding_ = true;
      scale = 0.0f;
    } else if (holding_) {
      holding_ = false;
      scale = restore_;
    }
  }
  bool adOpen() const {
    auto* sdks = runtime().service<engine::ads::AdSdks>();
    return sdks && sdks->screens() && sdks->screens()->openCount() > 0;
  }
  bool holding_ = false;
  float restore_ = 1.0f;
};

}  // namespace game
