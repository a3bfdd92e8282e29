// The "FreeMode" scene's panels over the open map: the countdown to the next gift, the notice of
// a gift landed, the reward and the pause panel. Private to game/scenes.
#pragma once
#include "engine/core/Runtime.h"

namespace game {

class freeModeController;

namespace freemode {

void buildPanels(engine::Runtime& rt, freeModeController& ctl);

}  // namespace freemode
}  // namespace game
