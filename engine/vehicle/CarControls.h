// What a driver asks of the car this frame: the one record every driver
// (player input, scripted test driver, autopilot) writes and the car reads.
#pragma once

namespace engine {

struct CarControls {
  float throttle = 0.0f;  // 0..1, the accelerator pedal
  float brake = 0.0f;     // 0..1; held at a standstill it reverses
  float steer = 0.0f;     // -1 (left) .. 1 (right, towards the car's +x)
  bool boost = false;     // nitro
  bool handbrake = false;
};

}  // namespace engine
