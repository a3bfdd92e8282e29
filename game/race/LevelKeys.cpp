#include "game/race/LevelKeys.h"

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/Widgets.h"

namespace game {

namespace {
engine::Button* activeButton(engine::Runtime& rt, const char* name) {
  auto* o = rt.find(name);
  auto* b = o ? o->getComponent<engine::Button>() : nullptr;
  return b && b->usable() ? b : nullptr;
}
}  // namespace

void LevelKeys::update() {
  auto* in = runtime().service<engine::Input>();
  if (!in) return;
  const bool nitro = in->key("Space") || in->gamepadBoost;
  if (nitro != nitroHeld_) {
    nitroHeld_ = nitro;
    if (auto* b = activeButton(runtime(), "NOS")) {
      if (nitro)
        b->press();
      else
        b->release(true);
    }
  }
  if (in->keyDown("Escape")) {
    if (auto* b = activeButton(runtime(), "Resume"))
      b->click();
    else if (auto* p = activeButton(runtime(), "Paus"))
      p->click();
  }
  if (in->keyDown("R"))
    if (auto* pausePanel = runtime().find("pausPanel"); pausePanel)
      if (auto* b = activeButton(runtime(), "Restart")) b->click();
}

}  // namespace game
