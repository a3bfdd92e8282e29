#include "engine/vehicle/EngineNote.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

// Each gear's top as a share of the car's top speed: short low gears, long high ones.
constexpr std::array<float, kEngineGears> kGearTop = {0.14f, 0.28f, 0.44f, 0.61f, 0.80f, 1.0f};

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

EngineNote engineNote(float speedKmh, float topKmh, float throttle, bool nitro) {
  const float top = std::max(finiteOr(topKmh, 1.0f), 1.0f);
  const float share = std::clamp(std::fabs(finiteOr(speedKmh, 0.0f)) / top, 0.0f, 1.0f);
  const float pedal = std::clamp(finiteOr(throttle, 0.0f), 0.0f, 1.0f);

  EngineNote n;
  n.gear = kEngineGears;
  for (int g = 0; g < kEngineGears; ++g)
    if (share < kGearTop[std::size_t(g)]) {
      n.gear = g + 1;
      break;
    }
  // Revs in proportion to road speed within the gear, so each shift drops them by the gears' ratio.
  float rpm = kEngineShiftRpm * share / kGearTop[std::size_t(n.gear - 1)];
  // Off the line the clutch slips: the pedal lifts the revs above idle before the wheels catch up.
  rpm = std::max(rpm, kEngineIdleRpm + pedal * 1800.0f * (n.gear == 1 ? 1.0f : 0.0f));
  if (nitro) rpm += 500.0f;
  n.rpm = std::clamp(rpm, kEngineIdleRpm, kEngineRedlineRpm);

  const float t = (n.rpm - kEngineIdleRpm) / (kEngineRedlineRpm - kEngineIdleRpm);
  n.pitch = 0.6f + 1.3f * t;
  // It sits under the tyres and the effects, loudest on the pedal at high revs.
  n.volume = std::clamp(0.3f + 0.25f * pedal + 0.15f * t, 0.0f, 1.0f);
  return n;
}

}  // namespace engine
