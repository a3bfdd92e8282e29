#include "game/garage/CarModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/vehicle/CarController.h"
#include "game/garage/GarageCars.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"

namespace game {

namespace {

// Tuned with bench_car_stats over the thirty levels (see engine/vehicle/TUNING.md).
constexpr float kBasePull = 4.3f;         // m/s^2 at the wheels for the first car's first-run torque
constexpr float kPullPerTorque = 1.5f;    // exponent: a car whose table starts higher pulls harder
constexpr float kAccelStepsGain = 0.55f;  // all four acceleration steps: this much more pull
constexpr float kBaseCorner = 18.0f;      // m/s^2 the steering limit allows at 32 degrees and grip 2.2
constexpr float kGripStepsGain = 0.25f;   // all four handling steps: this much more tyre grip
constexpr float kBoostPull = 6.5f;        // m/s^2 the nitro pulls with at its first-run value
constexpr float kBoostStepsGain = 1.2f;   // all four nitro steps: this much more boost pull
constexpr float kBoostTopSteps = 30.0f;   // km/h all four nitro steps add to the boost's top speed beyond the table's
constexpr float kForcePerTorque = 0.25f;  // as CarController turns torque into newtons

const StatKeys& k(Stat s) { return statKeys(s); }

// Each car's own character over its tables: how hard its engine pulls, how far past its stored
// top speed it settles, how much its acceleration purchases add and how much grip its tyres have.
struct Character {
  float pull = 1.0f, top = 1.0f, accelSteps = 1.0f, grip = 1.0f;
};
// Set so every car's autopilot totals over the thirty levels, stock and fully upgraded, beat
// the cheaper car's by a little (bench_car_stats); the first car is the yardstick and stays plain.
constexpr Character kCharacters[] = {
    {},                            // Sparrow
    {1.06f, 1.01f, 1.05f, 1.04f},  // the heavy van: a stronger engine and stickier tyres for its weight
    {1.02f, 1.0f, 0.8f, 1.0f},     // quick from the box, its acceleration purchases add less
    {1.04f, 1.0f, 1.35f, 1.0f},    // a little more engine, and its acceleration purchases are where it grows
    {1.0f, 1.0f, 1.4f, 1.0f},
    {1.0f, 1.0f, 1.15f, 1.0f},
    {},
    {},
    {1.0f, 1.0f, 1.15f, 1.02f},
    {1.06f, 1.03f, 1.35f, 1.04f},  // the dearest: more pull, runs past its stored top speed, grips harder
};
Character character(int car) {
  return car >= 0 && car < int(std::size(kCharacters)) ? kCharacters[std::size_t(car)] : Character{};
}

// How far along its own table the value is: 0 at first run, 1 after the fourth purchase.
float progress(const StatRow& row, float v) {
  const float lo = row.values.front(), hi = row.values.back();
  return hi > lo ? std::clamp((v - lo) / (hi - lo), 0.0f, 1.0f) : 0.0f;
}

// As progress() for the value after `n` purchases, but where the table repeats a value the
// purchases that share it are spread towards the next value, so every purchase moves it.
float stepProgress(const StatRow& row, int n) {
  const auto& v = row.values;
  const int last = int(v.size()) - 1;
  n = std::clamp(n, 0, last);
  int i0 = n, i1 = n;
  while (i0 > 0 && v[std::size_t(i0 - 1)] == v[std::size_t(n)]) --i0;
  while (i1 < last && v[std::size_t(i1 + 1)] == v[std::size_t(n)]) ++i1;
  const float k = float(i1 - i0 + 1);
  if (i1 < last) {
    const float here = progress(row, v[std::size_t(n)]), next = progress(row, v[std::size_t(i1 + 1)]);
    return here + (next - here) * float(n - i0) / k;
  }
  const float before = i0 > 0 ? progress(row, v[std::size_t(i0 - 1)]) : 0.0f;
  return before + (1.0f - before) * float(n - i0 + 1) / k;
}

bool inTable(const StatRow& row, float v) {
  const auto [lo, hi] = std::minmax_element(row.values.begin(), row.values.end());
  return std::isfinite(v) && v > 0.0f && v >= *lo - 1e-3f && v <= *hi + 1e-3f;
}

}  // namespace

float UpgradeValues::of(Stat s) const {
  switch (s) {
    case Stat::Speed: return speed;
    case Stat::Nitro: return nitro;
    case Stat::Accel: return accel;
    case Stat::Steering: return steering;
  }
  return 0.0f;
}

float& UpgradeValues::of(Stat s) {
  switch (s) {
    case Stat::Speed: return speed;
    case Stat::Nitro: return nitro;
    case Stat::Accel: return accel;
    case Stat::Steering: break;
  }
  return steering;
}

UpgradeValues tableValues(const UpgradeTables& tables, int car, const std::array<int, kStats>& steps) {
  UpgradeValues v;
  for (int s = 0; s < kStats; ++s)
    v.of(Stat(s)) = tables.row(Stat(s), car).values[std::size_t(std::clamp(steps[std::size_t(s)], 0, kPurchases))];
  v.steeringSteps = std::clamp(steps[std::size_t(Stat::Steering)], 0, kPurchases);
  return v;
}

UpgradeValues storedValues(Prefs p, const UpgradeTables& tables, int car) {
  const UpgradeValues first = tableValues(tables, car);
  UpgradeValues v;
  for (int i = 0; i < kStats; ++i) {
    const Stat s = Stat(i);
    const StatKeys& sk = k(s);
    const bool has = sk.floatValue ? p.has(sk.floatValueKey(car)) : p.has(sk.intValue(car));
    const float stored = sk.floatValue ? p.get(sk.floatValueKey(car)) : float(p.get(sk.intValue(car)));
    const std::string name = sk.floatValue ? sk.floatValueKey(car).name : sk.intValue(car).name;
    if (!has) {
      engine::logWarn("car model: \"", name, "\" is not saved; using the first-run ", first.of(s));
      v.of(s) = first.of(s);
    } else if (!inTable(tables.row(s, car), stored)) {
      engine::logError("car model: \"", name, "\" holds ", stored,
                       ", which the car cannot drive with (outside its table); using the first-run ", first.of(s));
      v.of(s) = first.of(s);
    } else {
      v.of(s) = stored;
    }
  }
  // The handling purchases, when the step key agrees with the stored angle (a step the table
  // does not give that angle for is not one the garage made).
  const StatKeys& sk = k(Stat::Steering);
  const StatRow& row = tables.row(Stat::Steering, car);
  const int n = p.get(sk.step(car));
  if (p.has(sk.step(car)) && n >= 0 && n <= kPurchases && std::fabs(row.values[std::size_t(n)] - v.steering) < 1e-3f)
    v.steeringSteps = n;
  return v;
}

CarModel carModel(const GarageCars& garage, const UpgradeTables& t, int car, const UpgradeValues& values) {
  const auto& cars = garage.cars;
  car = std::clamp(car, 0, int(cars.size()) - 1);
  const engine::CarSpec& spec = cars[std::size_t(car)];
  CarModel m;
  m.car = car;
  m.values = values;
  m.mass = spec.mass;
  m.centerOfMassHeight = spec.centerOfMassHeight;
  m.airLevelling = spec.airLevelling;
  const Character ch = character(car);
  const float fAccel = progress(t.row(Stat::Accel, car), values.accel);
  // Tyre grip grows with every handling purchase, also one that keeps the stored angle (car 0's
  // first); the stored angle sets the lock.
  const float fSteer = values.steeringSteps >= 0 ? stepProgress(t.row(Stat::Steering, car), values.steeringSteps)
                                                 : progress(t.row(Stat::Steering, car), values.steering);
  const float fNitro = progress(t.row(Stat::Nitro, car), values.nitro);

  m.maxSpeedKmh = values.speed * ch.top;
  // Pull is per kilogram: a heavy car has the engine for its weight, and its character is in the
  // shape of the curve instead (a heavy car pulls hard low down and fades, a light one revs on).
  const float firstTorque = t.row(Stat::Accel, car).values.front();
  const float pull = ch.pull * kBasePull * std::pow(firstTorque / 20000.0f, kPullPerTorque) *
                     (1.0f + kAccelStepsGain * ch.accelSteps * fAccel);
  m.engineTorque = pull * spec.mass / kForcePerTorque;
  const float lowEnd = std::clamp((spec.mass - 1300.0f) / 2000.0f, -0.15f, 0.25f);
  m.torqueCurve = {1.0f + lowEnd, 1.0f, 1.0f - lowEnd};

  m.steerAngleDeg = values.steering;
  m.grip = ch.grip * spec.setup.grip * (1.0f + kGripStepsGain * fSteer);
  // The lock the steering keeps at speed grows with the stored angle and with the tyres' grip.
  m.cornerAccel = kBaseCorner * (values.steering / 32.0f) * std::sqrt(m.grip / 2.2f);

  m.boostMaxSpeedKmh = std::max(values.nitro + kBoostTopSteps * fNitro, m.maxSpeedKmh);
  m.boostTorque = kBoostPull * (1.0f + kBoostStepsGain * fNitro) * spec.mass / kForcePerTorque;

  // The figures: the controller's own force law, stepped on the fixed clock.
  engine::CarController probe;
  m.apply(probe);
  probe.boostMaxSpeedKmh = m.boostMaxSpeedKmh;
  probe.boostTorque = m.boostTorque;
  const float dt = 1.0f / 60.0f;
  float kmh = 0.0f, tt = 0.0f;
  m.zeroTo100 = -1.0f;
  for (int i = 0; i < 60 * 60; ++i) {
    kmh += probe.flatRoadAccel(kmh, m.mass, false) * dt * 3.6f;
    tt += dt;
    if (m.zeroTo100 < 0.0f && kmh >= 100.0f) m.zeroTo100 = tt;
  }
  m.topSpeedKmh = kmh;
  m.boostTopKmh = m.boostMaxSpeedKmh;
  m.boostSeconds = -1.0f;
  tt = 0.0f;
  for (int i = 0; i < 60 * 30 && m.boostSeconds < 0.0f; ++i) {
    kmh += probe.flatRoadAccel(kmh, m.mass, true) * dt * 3.6f;
    tt += dt;
    if (kmh >= m.boostTopKmh - 2.0f) m.boostSeconds = tt;
  }
  m.gripG = m.cornerAccel / 9.81f;
  return m;
}

void CarModel::apply(engine::CarController& c) const {
  c.maxSpeedKmh = maxSpeedKmh;
  c.engineTorque = engineTorque;
  c.steerAngleDeg = steerAngleDeg;
  c.cornerAccel = cornerAccel;
  c.torqueCurve = torqueCurve;
  c.setup.grip = grip;
  c.airLevelling = airLevelling;
  c.airPitchShare = airPitchShare;
  c.airDamping = airDamping;
  // The nitro button swaps the top speed and torque itself; the package's own boost stays out of it.
  c.boostMaxSpeedKmh = 0.0f;
}

void CarModel::applyNitro(engine::CarController& c) const {
  c.maxSpeedKmh = boostMaxSpeedKmh;
  c.engineTorque = boostTorque;
}

int selectedCar(Prefs p) {
  const int v = p.get(keys::vehical);
  if (v >= 0 && v < GarageSettings::kCars) return v;
  engine::logWarn("car model: \"vehical\" holds ", v, ", expected a car 0 to ", GarageSettings::kCars - 1,
                  "; using car 0");
  return 0;
}

CarModel selectedCarModel(engine::Runtime& rt) {
  const Prefs p = prefs(rt);
  const int v = selectedCar(p);
  const UpgradeTables& t = upgradeTables(rt);
  return carModel(garageCars(rt), t, v, storedValues(p, t, v));
}

namespace {
struct DrivenCar {
  CarModel model;
};
}  // namespace

const CarModel& startCarModel(engine::CarController& c, int car) {
  engine::Runtime& rt = c.runtime();
  const UpgradeTables& t = upgradeTables(rt);
  auto driven =
      std::make_shared<DrivenCar>(DrivenCar{carModel(garageCars(rt), t, car, storedValues(prefs(rt), t, car))});
  driven->model.apply(c);
  rt.setService<DrivenCar>(driven);
  return driven->model;
}

CarModel drivenCarModel(engine::Runtime& rt) {
  if (auto* d = rt.service<DrivenCar>()) return d->model;
  return selectedCarModel(rt);
}

std::string describeFigures(const CarModel& m) {
  char zero[32] = "-";
  if (m.zeroTo100 > 0.0f) std::snprintf(zero, sizeof zero, "%.1f s", m.zeroTo100);
  char buf[160];
  std::snprintf(buf, sizeof buf, "TOP %.0f km/h  0-100 %s  GRIP %.2f g  BOOST %.0f km/h", m.topSpeedKmh, zero, m.gripG,
                m.boostTopKmh);
  return buf;
}

}  // namespace game
