// The player at the wheel: keyboard (arrows or WASD, Space handbrake, Left
// Shift nitro), gamepad, the on-screen left/right/pedal buttons (whose
// pressed flags the UI sets here), device tilt or the on-screen wheel as
// VehicleSettings choose. Reads engine::Input from the runtime; owns nothing.
#pragma once
#include "engine/core/Handle.h"
#include "engine/vehicle/BoostInput.h"
#include "engine/vehicle/CarDriver.h"

namespace engine {

class PlayerDriver : public CarDriver {
 public:
  bool leftPressed = false;
  bool rightPressed = false;
  bool pedalPressed = false;
  bool brakePressed = false;
  float wheelValue = 0.0f;  // on-screen steering wheel, -1..1
  // Off where the keys and the gamepad press the on-screen controls instead (a game's
  // key layer through its UI): then only the buttons, the wheel and tilt drive.
  bool readsKeysAndPad = true;
  float tiltSensitivity = 2.5f;   // sideways tilt (in g) that gives full lock, inverted
  Handle<BoostInput> boostInput;  // unset: the first BoostInput in the loaded scenes

  void drive(CarController& car, CarControls& controls) override;
};

}  // namespace engine
