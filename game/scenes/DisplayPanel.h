// The display screen's panel (DisplayScreen drives it), built hidden over the settings panel
// of "Main": the window mode, size and frame cap rows with their arrows, and DONE
// ("DisplayExit").
#pragma once
#include "engine/core/GameObject.h"

namespace game {
class DisplayScreen;
// Returns the screen; its object is the panel's root.
DisplayScreen& buildDisplayPanel(engine::GameObject& canvas);
}  // namespace game
