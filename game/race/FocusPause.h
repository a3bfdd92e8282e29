// A level or free drive pauses the moment its window loses the focus: the
// race clock must not run while the player is in another window. The level
// shows its pause panel at once (GamePlayController::pauseAtOnce); free drive's
// "Paus" is immediate already and is tapped through the router as a finger
// would. One per level and free-drive scene, next to LevelKeys.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AppEvents.h"
#include "engine/ui/UiRouter.h"
#include "game/race/GamePlayController.h"

namespace game {

class FocusPause : public engine::Behaviour {
 public:
  void start() override {
    auto* events = runtime().service<engine::AppEvents>();
    if (!events) return;
    // The list outlives the scene: the handle tells a gone behaviour.
    events->onFocusLost.push_back([h = engine::handleTo(this)] {
      if (FocusPause* f = h.get(); f && f->gameObject().activeInHierarchy()) f->pause();
    });
  }

  void pause() {
    if (GamePlayController* gp = GamePlayController::instance()) return gp->pauseAtOnce();
    engine::Runtime& rt = runtime();
    auto* router = engine::UiRouter::of(rt);
    engine::GameObject* paus = rt.find("Paus");
    if (!router || !paus || !router->unreachable(*paus).empty()) return;
    const int finger = router->touchDown(*router->centreOf(*paus));
    router->touchUp(finger);
    router->flush();
  }
};

}  // namespace game
