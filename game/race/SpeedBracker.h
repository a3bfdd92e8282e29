// The trigger of a speed bump: it notices the player car and does nothing
// more (the bump itself is solid road). Attached by the level builder's hook.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/physics/Collider.h"

namespace game {

class SpeedBracker : public engine::Behaviour {
 public:
  int playerContacts = 0;  // how often the player car crossed it; nothing acts on it
  void onTriggerEnter(engine::Collider& other) override {
    if (other.gameObject().compareTag("Player")) ++playerContacts;
  }
  void onTriggerExit(engine::Collider& other) override { (void)other.gameObject().compareTag("Player"); }
};

}  // namespace game
