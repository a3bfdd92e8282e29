// The stored upgrade values of car v as the road uses them: top speed, nitro
// top speed and torque from the store, or the car's own first values from
// cars.json while the garage has not written them yet. Reads only.
#pragma once
#include "game/garage/GarageCars.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"

namespace game::carstats {

inline const engine::CarSpec* spec(int v) {
  const auto& cars = garageCars().cars;
  return v >= 0 && v < int(cars.size()) ? &cars[std::size_t(v)] : nullptr;
}
inline float stored(const PrefKey<int32_t>& k, float first) {
  Prefs p = prefs();
  return p.has(k) ? float(p.get(k)) : first;
}
inline float topSpeed(int v) { return stored(keys::speed(v), spec(v) ? spec(v)->maxSpeedKmh : 0.0f); }
inline float nitroSpeed(int v) { return stored(keys::Nitro(v), spec(v) ? spec(v)->nitroSpeedKmh : 0.0f); }
inline float torque(int v) { return stored(keys::accel(v), spec(v) ? spec(v)->engineTorque : 0.0f); }

}  // namespace game::carstats
