// The player at the wheel in a level: the vehicle package's own driver, reading
// only the on-screen controls and tilt. The keys and the gamepad press those
// controls through the UI router (LevelKeys), so they drive only when a finger
// could. Put on the player car by the level's car template.
#pragma once
#include "engine/vehicle/PlayerDriver.h"

namespace game {

class LevelPlayerDriver : public engine::PlayerDriver {
 public:
  LevelPlayerDriver() { readsKeysAndPad = false; }
  void drive(engine::CarController& car, engine::CarControls& c) override {
    engine::PlayerDriver::drive(car, c);
    c.handbrake = false;
  }
};

}  // namespace game
