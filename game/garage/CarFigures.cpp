/*
 * Turns a car's model into short garage texts and renews them when the stored stat values change.
 * refresh() reads the raw values on each update and compares them with seen_; on a difference it
 * rebuilds the model and passes it to the two formatters, which depend on the model alone.
 */
#include "game/garage/CarFigures.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/Runtime.h"
#include "game/garage/GarageCars.h"
#include "game/state/Prefs.h"

namespace game {

std::string statFigure(const CarModel& m, Stat s) {
  char buf[48];
  switch (s) {
    case Stat::Speed: std::snprintf(buf, sizeof buf, "%.0f km/h", m.topSpeedKmh); break;
    case Stat::Nitro: std::snprintf(buf, sizeof buf, "%.0f km/h", m.boostTopKmh); break;
    case Stat::Accel:
      // carModel() leaves zeroTo100 at -1 when its simulated minute does not reach 100 km/h; a
      // dash is shown then.
      if (m.zeroTo100 > 0.0f)
        std::snprintf(buf, sizeof buf, "0-100 %.1f s", m.zeroTo100);
      else
        std::snprintf(buf, sizeof buf, "0-100 -");
      break;
    case Stat::Steering: std::snprintf(buf, sizeof buf, "%.2f g", m.gripG); break;
  }
  return buf;
}

std::string characterLine(const CarModel& m) {
  // carModel() sets the curve's ends to 1 + x and 1 - x, so this difference is 2x. A 1700 kg car
  // has x = 0.2, giving 0.4 and PULLS LOW; 1200 kg gives -0.1 and EVEN PULL.
  const float lowEnd = m.torqueCurve[0] - m.torqueCurve[2];
  const char* curve = lowEnd > 0.15f ? "PULLS LOW" : lowEnd < -0.15f ? "REVS HIGH" : "EVEN PULL";
  const char* centre = m.centerOfMassHeight <= -0.45f   ? "LOW CENTRE"
                       : m.centerOfMassHeight >= -0.25f ? "HIGH CENTRE"
                                                        : "MID CENTRE";
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.0f kg  GRIP %.2f  %s  %s", m.mass, m.grip, centre, curve);
  return buf;
}

void CarFigures::refresh() {
  // Only a change of the stored values (a purchase) costs a new model and its figures.
  Prefs p = prefs(runtime());
  std::array<float, kStats> now{};
  for (int s = 0; s < kStats; ++s) {
    const StatKeys& k = statKeys(Stat(s));
    now[std::size_t(s)] = k.floatValue ? p.get(k.floatValueKey(car)) : float(p.get(k.intValue(car)));
  }
  // The early return matters because carModel() steps the car through 60 s of driving and up to 30
  // s of boost, too much work to repeat on each update.
  if (std::memcmp(now.data(), seen_.data(), sizeof now) == 0) return;  // bitwise: a stored NaN is no change
  seen_ = now;
  engine::Runtime& rt = runtime();
  const UpgradeTables& t = upgradeTables(rt);
  const CarModel m = carModel(garageCars(rt), t, car, storedValues(prefs(rt), t, car));
  for (int s = 0; s < kStats; ++s)
    if (auto* t = stat[std::size_t(s)].get()) t->text = statFigure(m, Stat(s));
  if (auto* t = character.get()) t->text = characterLine(m);
}

}  // namespace game
