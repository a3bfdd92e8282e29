// Keyboard and gamepad on a level: Space (or the gamepad's nitro button)
// presses and releases "NOS" exactly as a finger would, Esc is "Paus" or
// "Resume", R restarts from the pause panel. Sends presses through the
// buttons themselves, so a hidden button ignores its key. One per level scene.
#pragma once
#include "engine/core/Behaviour.h"

namespace game {

class LevelKeys : public engine::Behaviour {
 public:
  void update() override;

 private:
  bool nitroHeld_ = false;
};

}  // namespace game
