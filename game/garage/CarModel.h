// The one car model: a car template of assets/cars.json and the four upgrade
// values the garage stores for it, turned into what the car controller drives
// with and into the figures the garage shows. Level scenes, free drive, the
// nitro button, the garage and the level check all come through here; nothing
// else reads the "speed"/"Nitro"/"accel"/"steering" keys for driving.
#pragma once
#include <array>
#include <string>

#include "game/state/Prefs.h"
#include "game/state/UpgradeTables.h"

namespace engine {
class CarController;
class Runtime;
}  // namespace engine

namespace game {

struct GarageCars;

// The four stored values of one car, in the store's units (km/h, km/h, torque, degrees).
struct UpgradeValues {
  float speed = 0, nitro = 0, accel = 0, steering = 0;
  // Handling purchases made (0..4), or -1 when not known: a table may repeat an angle (car 0's
  // first step keeps 32 degrees), and the purchase still buys grip.
  int steeringSteps = -1;
  float of(Stat s) const;
  float& of(Stat s);
};

// The values of `car`'s tables after `steps[stat]` purchases (0..4) of each stat.
UpgradeValues tableValues(const UpgradeTables& tables, int car, const std::array<int, kStats>& steps = {});
// What the store holds for `car`. A missing key reads as the table's first-run value (logged
// as a warning); one that cannot be driven (0, negative, not a number, outside the table's
// range) too, with an error line naming the key.
UpgradeValues storedValues(Prefs p, const UpgradeTables& tables, int car);

struct CarModel {
  int car = 0;
  UpgradeValues values;
  // What the controller drives with.
  float maxSpeedKmh = 0, engineTorque = 0, steerAngleDeg = 0, cornerAccel = 0, grip = 0;
  float boostMaxSpeedKmh = 0, boostTorque = 0;
  std::array<float, 3> torqueCurve{1, 1, 1};
  float mass = 0, centerOfMassHeight = 0;
  // How the body rights itself in flight (see CarController).
  float airLevelling = 4.0f, airPitchShare = 0.5f, airDamping = 0.6f;
  // The figures, from the same force law on a flat road.
  float topSpeedKmh = 0;   // where full throttle settles
  float zeroTo100 = 0;     // seconds from a standstill to 100 km/h
  float gripG = 0;         // the sideways grip the steering allows, in g
  float boostTopKmh = 0;   // the nitro's top speed
  float boostSeconds = 0;  // from the car's own top speed to within 2 km/h of the nitro's, holding it

  // The normal settings on the controller (also the nitro release).
  void apply(engine::CarController& c) const;
  // While the nitro is held.
  void applyNitro(engine::CarController& c) const;
};

// The tables are the ones the app loaded (garageCars(rt), upgradeTables(rt)).
CarModel carModel(const GarageCars& cars, const UpgradeTables& tables, int car, const UpgradeValues& values);
// The selected car ("vehical", car 0 when that is not a car) as the store has it.
int selectedCar(Prefs p);
CarModel selectedCarModel(engine::Runtime& rt);

// A level or free-drive start: car `car`'s model from the store, applied to its controller and
// kept for the run (a Runtime service), so the nitro button and the drivers use the same
// numbers and a bad stored value is logged once a run.
const CarModel& startCarModel(engine::CarController& c, int car);
// The model the running drive started with; the selected car's from the store when none did.
CarModel drivenCarModel(engine::Runtime& rt);

// "TOP 118 km/h  0-100 7.4 s  GRIP 1.1 g  BOOST 190 km/h": the figures as the garage prints them.
std::string describeFigures(const CarModel& m);

}  // namespace game
