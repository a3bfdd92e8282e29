/*
 * Gives the car the last step whose start time has come, or default controls before the first.
 */
#include "engine/vehicle/ScriptedDriver.h"

#include "engine/core/Time.h"

namespace engine {

void ScriptedDriver::start() { startTime_ = time().time; }

double ScriptedDriver::elapsed() const { return startTime_ < 0.0 ? 0.0 : time().time - startTime_; }

void ScriptedDriver::drive(CarController&, CarControls& controls) {
  if (startTime_ < 0.0) startTime_ = time().time;
  // The added microsecond keeps rounding from delaying a step that is due exactly now.
  double t = elapsed() + 1e-6;
  controls = CarControls{};
  for (const Step& s : steps) {
    if (s.at > t) break;
    controls = s.controls;
  }
}

}  // namespace engine
