/*
 * Copies the selected car's stored upgrade values into a car controller, at a start and again when
 * nitro is released. Both entry points snapshot the controller's present settings, read the store
 * with that snapshot as the fallback, and then write fields, so an unusable value leaves its
 * setting as it was.
 */
#include "game/garage/CarUpgrades.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "game/state/GarageSettings.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"

namespace game {

namespace {

// The finite test is needed as well as the sign test, since infinity is also greater than 0.
float usable(float stored, float fallback, const std::string& key) {
  if (std::isfinite(stored) && stored > 0.0f) return stored;
  // A car with a top speed or torque of 0 could not move at all.
  engine::logError("upgrades: \"", key, "\" holds ", stored, ", which the car cannot drive with; using ", fallback);
  return fallback;
}

int selectedCar() {
  const int v = prefs().get(keys::vehical);
  if (v >= 0 && v < GarageSettings::kCars) return v;
  engine::logError("upgrades: \"vehical\" holds ", v, ", expected a car 0 to ", GarageSettings::kCars - 1,
                   "; using car 0");
  return 0;
}

// The values are listed in the field order of StoredUpgrades, nitro speed second; changing that
// order would silently swap settings.
StoredUpgrades current(const engine::CarController& c) {
  return {c.maxSpeedKmh, c.boostMaxSpeedKmh, c.engineTorque, c.steerAngleDeg};
}

}  // namespace

StoredUpgrades storedUpgrades(int v, const StoredUpgrades& fallback) {
  Prefs p = prefs();
  StoredUpgrades s;
  s.maxSpeedKmh = usable(float(p.get(keys::speed(v))), fallback.maxSpeedKmh, keys::speed(v).name);
  s.nitroSpeedKmh = usable(float(p.get(keys::Nitro(v))), fallback.nitroSpeedKmh, keys::Nitro(v).name);
  s.engineTorque = usable(float(p.get(keys::accel(v))), fallback.engineTorque, keys::accel(v).name);
  s.steerAngleDeg = usable(p.get(keys::steering(v)), fallback.steerAngleDeg, keys::steering(v).name);
  return s;
}

void applyStoredUpgrades(engine::CarController& car) {
  const StoredUpgrades s = storedUpgrades(selectedCar(), current(car));
  car.maxSpeedKmh = s.maxSpeedKmh;
  car.boostMaxSpeedKmh = s.nitroSpeedKmh;
  car.engineTorque = s.engineTorque;
  car.steerAngleDeg = s.steerAngleDeg;
}

// Only top speed and torque are written back, yet all four keys are read, so an unusable nitro or
// steering value is logged here too.
void restoreAfterNitro(engine::CarController& car) {
  const StoredUpgrades s = storedUpgrades(selectedCar(), current(car));
  car.maxSpeedKmh = s.maxSpeedKmh;
  car.engineTorque = s.engineTorque;
}

}  // namespace game
