// The nitro control as the UI sees it: a hold button on its own object sets
// the pressed flag; the player's driver reads it. Knows nothing of the car.
#pragma once
#include "engine/core/Behaviour.h"

namespace engine {

class BoostInput : public Behaviour {
 public:
  bool pressed = false;
  void press() { pressed = true; }
  void release() { pressed = false; }
};

}  // namespace engine
