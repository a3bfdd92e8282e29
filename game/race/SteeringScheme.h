// The three steering-scheme buttons shared by the level and free-drive screens:
// what a stored "CarControl" shows at start and what a press on "LRbtn" or
// "Tilday" stores and switches. The on-screen wheel ("Steering") is the
// level's own, since only the level controller pauses audio with it.
#pragma once
#include <string_view>

#include "engine/core/Handle.h"

namespace engine {
class GameObject;
class Runtime;
}  // namespace engine

namespace game {

struct SteeringButtons {
  engine::Handle<engine::GameObject> tildaybtn, steeringbtn, LRbtn;
};

// A stored scheme 0, 1 or 2 sets the buttons and the car's steering flags; any other
// value leaves both as the scene placed them.
void applyStoredSteering(engine::Runtime& rt, int scheme, const SteeringButtons& b);

// A press on "LRbtn" (buttons) or "Tilday" (tilt): stores the scheme and switches to it.
// False for any other name.
bool pickSteering(engine::Runtime& rt, std::string_view button, const SteeringButtons& b);

}  // namespace game
