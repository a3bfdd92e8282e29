// On the gift box: notices the player car entering the box's volume and
// leaves the paying to the car's own trigger handler, which reaches the free
// mode controller. Put on the box by the free mode's gift template.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace game {

class GiftCollector : public engine::Behaviour {
 public:
  int playerEntries = 0;  // read by nothing in the game; shows the volume met the car

  void onTriggerEnter(engine::Collider& other) override {
    if (other.gameObject().compareTag("Player")) ++playerEntries;
  }
};

}  // namespace game
