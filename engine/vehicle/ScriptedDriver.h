// A driver that plays a fixed list of control records, each held from its
// start time (game seconds since the driver started) until the next one.
// For tests, golden trajectories and benchmarks: the same list, the same drive.
#pragma once
#include <vector>

#include "engine/vehicle/CarDriver.h"

namespace engine {

class ScriptedDriver : public CarDriver {
 public:
  struct Step {
    double at = 0.0;
    CarControls controls;
  };
  std::vector<Step> steps;  // sorted by time

  void start() override;
  void drive(CarController& car, CarControls& controls) override;
  double elapsed() const;

 private:
  double startTime_ = -1.0;
};

}  // namespace engine
