// Keyboard and gamepad on a level and in free drive, every press a finger on
// the on-screen controls, by the player's bindings (ControlBindings): the drive
// keys (arrows or WASD by default, the gamepad's stick and triggers) hold
// "accelarator", "brake", "left" and "right" (or the steering wheel's end), the
// nitro keys hold "NOS", the pause keys (P, the gamepad's Start) press "Paus", or
// "Resume" while the pause panel is open (Esc does the same as the router's
// "back"), and R restarts from the pause panel. The keys' lean of an emulated
// tilt follows the steering fingers. Each is a touch at the control
// sent through the UI router, so a hidden or covered control ignores its key as
// it ignores a finger (the intro, the panels, an ad). A key held while its
// control is away presses it when the control shows. One per level and
// free-drive scene; it owns no button.
#pragma once
#include <array>

#include "engine/core/Behaviour.h"

namespace engine {
class GameObject;
class Input;
class MachineSettings;
class UiRouter;
}  // namespace engine

namespace game {

class LevelKeys : public engine::Behaviour {
 public:
  void update() override;
  void onDisable() override;

  // The held controls, in the order of their keys.
  enum Control { Pedal, Brake, Left, Right, Nitro, kControls };
  static const char* controlName(Control c);
  // True while a key of the control holds a finger on the router.
  bool holding(Control c) const { return fingers_[c] >= 0; }

 private:
  // A touch down and up at the button's centre, routed now; false when a finger could not reach it.
  bool tap(engine::UiRouter& router, engine::GameObject* button);
  void hold(engine::UiRouter& router, Control c, bool want);
  void lift(Control c);
  bool wanted(const engine::Input& in, const engine::MachineSettings& keys, Control c) const;

  std::array<int, kControls> fingers_{-1, -1, -1, -1, -1};  // the router's finger on each control
};

}  // namespace game
