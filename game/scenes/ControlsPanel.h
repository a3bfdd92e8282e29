// The controls screen's panel (ControlsScreen drives it), built hidden over the
// settings panel of "Main": one row an action, its two key cells and its
// gamepad cell, the "press a key" cover, RESET and DONE ("ControlsExit").
#pragma once
#include "engine/core/GameObject.h"

namespace game {
class ControlsScreen;
// Returns the screen; its object is the panel's root.
ControlsScreen& buildControlsPanel(engine::GameObject& canvas);
}  // namespace game
