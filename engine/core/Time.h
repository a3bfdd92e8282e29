// Game and real time as the behaviours see them. The Runtime owns the one
// instance and advances it once per frame from the injected clock.
#pragma once
#include <cstdint>

namespace engine {

struct Time {
  float timeScale = 1.0f;
  float deltaTime = 0.0f;          // scaled and clamped
  float unscaledDeltaTime = 0.0f;  // clamped, not scaled
  double time = 0.0;               // game time: stops at time scale 0
  double unscaledTime = 0.0;
  float fixedDeltaTime = 1.0f / 60.0f;
  float maximumDeltaTime = 1.0f / 3.0f;  // a long stall is not replayed as one huge step
  std::uint64_t frameCount = 0;
};

// Where frame times come from: the real clock in a window, a fixed step headless.
class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the previous call (the first call returns the first frame's length).
  virtual double frameSeconds() = 0;
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(double step = 1.0 / 60.0) : step_(step) {}
  double frameSeconds() override { return step_; }
  void setStep(double s) { step_ = s; }

 private:
  double step_;
};

class RealClock : public Clock {
 public:
  RealClock();
  double frameSeconds() override;

 private:
  std::int64_t last_;
};

}  // namespace engine
