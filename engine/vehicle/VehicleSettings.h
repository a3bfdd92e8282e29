// The player's steering choices that hold for every car: tilt the device,
// or the on-screen wheel, instead of left/right buttons. A Runtime service
// the game sets from its preferences; the PlayerDriver reads it each frame.
#pragma once
#include <memory>

#include "engine/core/Runtime.h"

namespace engine {

class VehicleSettings {
 public:
  bool tiltSteering = false;
  bool steeringWheel = false;

  // The runtime's settings, created on first use so a driver always has some.
  static VehicleSettings& of(Runtime& rt) {
    if (auto* s = rt.service<VehicleSettings>()) return *s;
    auto s = std::make_shared<VehicleSettings>();
    rt.setService<VehicleSettings>(s);
    return *s;
  }
};

}  // namespace engine
