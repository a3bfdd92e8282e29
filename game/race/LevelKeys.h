// Keyboard and gamepad on a level and in free drive: Space (or the gamepad's
// nitro button) holds "NOS" exactly as a finger would, Esc or the gamepad's
// Start presses "Paus", or "Resume" while the pause panel is open, and R
// restarts from the pause panel. Every press is a touch at the button's centre
// sent through the UI router, so a hidden or covered button ignores its key as
// it ignores a finger. One per level and free-drive scene; it owns no button.
#pragma once
#include "engine/core/Behaviour.h"

namespace engine {
class GameObject;
class UiRouter;
}  // namespace engine

namespace game {

class LevelKeys : public engine::Behaviour {
 public:
  void update() override;
  void onDisable() override;

 private:
  // A touch down and up at the button's centre, routed now; false when a finger could not reach it.
  bool tap(engine::UiRouter& router, engine::GameObject* button);
  void liftNitro();

  bool nitroHeld_ = false;
  int nitroFinger_ = -1;  // the router's finger on "NOS" while the key holds it
};

}  // namespace game
