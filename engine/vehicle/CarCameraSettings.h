// Per-car wishes for the chase camera (how far behind and how high it
// rides). Put on the car by its builder; the ChaseCamera reads it when it
// takes a new target.
#pragma once
#include "engine/core/Component.h"

namespace engine {

class CarCameraSettings : public Component {
 public:
  float chaseDistance = 6.0f;
  float height = 2.2f;
};

}  // namespace engine
