// What the road takes from the garage: the selected car's stored top speed,
// engine torque and steering angle written into its car controller at a level
// or free-drive start, and the nitro top speed for as long as nitro is held.
// The level and free-mode builders call these; the garage only writes the keys.
#pragma once
#include "engine/vehicle/CarController.h"

namespace game {

// The stored settings of car v (0..9) as the controller takes them, km/h, the
// game's torque unit and degrees. A setting whose key is missing or holds no
// usable value (0, negative, not finite) keeps `fallback`'s and is logged.
struct StoredUpgrades {
  float maxSpeedKmh = 0, nitroSpeedKmh = 0, engineTorque = 0, steerAngleDeg = 0;
};
StoredUpgrades storedUpgrades(int v, const StoredUpgrades& fallback);

// Level and free-drive start for the car in "vehical": maximum speed, engine
// torque and steering angle, and the nitro top speed the boost switches to.
void applyStoredUpgrades(engine::CarController& car);
// The nitro release puts these two back ("speed" and "accel" of "vehical").
void restoreAfterNitro(engine::CarController& car);

}  // namespace game
