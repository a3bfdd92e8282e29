// The player at the wheel in a level: the vehicle package's own driver, with
// Space left to the nitro button (LevelKeys presses "NOS" with it) instead of
// the handbrake. Put on the player car by the level's car template.
#pragma once
#include "engine/vehicle/PlayerDriver.h"

namespace game {

class LevelPlayerDriver : public engine::PlayerDriver {
 public:
  void drive(engine::CarController& car, engine::CarControls& c) override {
    engine::PlayerDriver::drive(car, c);
    c.handbrake = false;
  }
};

}  // namespace game
