/*
 * Gathers the player's inputs into one CarControls record, reset on each drive call. Pedals take
 * the strongest of their sources, while steering sources add up and are clamped to -1..1, so left
 * and right together cancel out.
 */
#include "engine/vehicle/PlayerDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/vehicle/VehicleSettings.h"

namespace engine {

void PlayerDriver::drive(CarController&, CarControls& c) {
  Runtime& rt = runtime();
  const VehicleSettings& settings = VehicleSettings::of(rt);
  static const Input kNoInput;
  // Without an Input service an empty Input stands in, so the on-screen flags still drive.
  const Input& in = rt.service<Input>() ? *rt.service<Input>() : kNoInput;

  const bool dev = readsKeysAndPad;
  auto held = [&](const char* a, const char* b) { return dev && (in.key(a) || in.key(b)); };
  auto pad = [&](float v) { return dev ? v : 0.0f; };
  c = CarControls{};
  auto button = [&](const char* b) { return dev && in.padButton(b) ? 1.0f : 0.0f; };
  c.throttle =
      std::max({held("Up", "W") ? 1.0f : 0.0f, pedalPressed ? 1.0f : 0.0f, pad(in.gamepadThrottle), button("a")});
  c.brake = std::max({held("Down", "S") ? 1.0f : 0.0f, brakePressed ? 1.0f : 0.0f, pad(in.gamepadBrake), button("b")});

  float steer = 0.0f;
  if (settings.steeringWheel) {
    steer = wheelValue;
  } else if (settings.tiltSteering) {
    // At the default sensitivity a tilt of 0.2 steers 0.5, and 0.4 reaches full lock.
    float x = in.acceleration.x;
    // A small dead zone: a phone held almost level drives straight.
    steer = std::fabs(x) < 0.03f ? 0.0f : x * tiltSensitivity;
  }
  if (held("Left", "A") || leftPressed) steer -= 1.0f;
  if (held("Right", "D") || rightPressed) steer += 1.0f;
  steer += pad(in.gamepadSteer);
  c.steer = std::clamp(steer, -1.0f, 1.0f);

  c.handbrake = dev && in.key("Space");
  // Searched again while the handle is empty, so a BoostInput created later is still found.
  if (!boostInput) boostInput = handleTo(rt.findObjectOfType<BoostInput>());
  c.boost = (dev && (in.key("Left Shift") || in.gamepadBoost)) || (boostInput && boostInput->pressed);
}

}  // namespace engine
