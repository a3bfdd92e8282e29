// Base of whatever drives a car: a behaviour on the car's object that fills
// the car's control record once per frame when the car asks. Swapping
// drivers is enabling one and disabling the others (or CarController::setDriver).
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/vehicle/CarControls.h"

namespace engine {

class CarController;

class CarDriver : public Behaviour {
 public:
  virtual void drive(CarController& car, CarControls& controls) = 0;
};

}  // namespace engine
