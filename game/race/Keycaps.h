// The keys beside the phone's controls, at a desk: a keycap on each on-screen
// driving button ("accelarator", "brake", "left", "right", "NOS", "Paus") and a
// small key line under the level hints that name a control ("LevelTut0" the
// pedal, "LevelTut1" the nitro button), read from the player's bindings when
// the scene starts. The hints' own texts stay as they are. addKeycaps() builds
// the labels under a scene's canvas and this behaviour on it; a machine with
// no keyboard (Input::hasKeyboard) shows none.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace game {

class Keycaps : public engine::Behaviour {
 public:
  struct Cap {
    std::string action;
    bool hint = false;  // a hint's line ("KEY  W / Up") rather than a button's cap ("W")
    engine::Handle<engine::GameObject> plate;
    engine::Handle<engine::Text> label;
  };
  std::vector<Cap> caps;

  void start() override;
};

// Adds the keycaps and hint lines for the controls and hints found under `root` (by name).
void addKeycaps(engine::GameObject& root);

}  // namespace game
