// The pieces both level scenes are built from: the scene itself, its cameras and the driving
// controls (LevelScene.cpp) and the level's panels over them (LevelPanels.cpp). Private to
// game/scenes.
#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Runtime.h"

namespace game {

class GamePlayController;

namespace levelscene {

template <class T>
engine::Handle<T> h(T& c) {
  return engine::handleTo(&c);
}
inline engine::Handle<engine::GameObject> h(engine::GameObject& o) { return o.handle(); }

// Pause, fail and revive, the level complete panel, the prompts, the totals bar, the hints and
// the loading overlay, on the "LevelPanels" canvas.
void buildPanels(engine::Runtime& rt, GamePlayController& ctl);

}  // namespace levelscene
}  // namespace game
