#include "game/race/LevelKeys.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/UiRouter.h"
#include "engine/ui/Widgets.h"

namespace game {

namespace {
// The button a finger could press now, or null (inactive, covered, greyed out).
engine::GameObject* reachable(engine::UiRouter& router, engine::GameObject* o) {
  if (!o || !o->getComponent<engine::Button>()) return nullptr;
  return router.unreachable(*o).empty() ? o : nullptr;
}

// Several panels carry a "Restart": the keys mean the pause panel's.
engine::GameObject* under(engine::GameObject* root, std::string_view name) {
  if (!root) return nullptr;
  for (engine::Transform* c : root->transform().children()) {
    if (c->gameObject().name() == name) return &c->gameObject();
    if (auto* found = under(&c->gameObject(), name)) return found;
  }
  return nullptr;
}
}  // namespace

bool LevelKeys::tap(engine::UiRouter& router, engine::GameObject* button) {
  engine::GameObject* b = reachable(router, button);
  if (!b) return false;
  const int finger = router.touchDown(*router.centreOf(*b));
  router.touchUp(finger);
  router.flush();
  return true;
}

void LevelKeys::liftNitro() {
  if (nitroFinger_ < 0) return;
  if (auto* router = engine::UiRouter::of(runtime())) {
    router->touchUp(nitroFinger_);
    router->flush();
  }
  nitroFinger_ = -1;
}

// A scene that goes away with the key still down must not leave a finger on the router.
void LevelKeys::onDisable() {
  liftNitro();
  nitroHeld_ = false;
}

void LevelKeys::update() {
  engine::Runtime& rt = runtime();
  auto* in = rt.service<engine::Input>();
  auto* router = engine::UiRouter::of(rt);
  if (!in || !router) return;

  const bool nitro = in->key("Space") || in->gamepadBoost;
  if (nitro != nitroHeld_) {
    nitroHeld_ = nitro;
    if (!nitro) {
      liftNitro();
    } else if (engine::GameObject* nos = reachable(*router, rt.find("NOS"))) {
      nitroFinger_ = router->touchDown(*router->centreOf(*nos));
      router->flush();
    }
  }

  engine::GameObject* pausePanel = rt.find("pausPanel");
  if (in->keyDown("Escape") || in->padButtonDown("start")) {
    // While the panel is up Esc means "Resume"; a covered "Paus" (the pause overlay's 3 s) takes no second press.
    if (!(pausePanel && tap(*router, under(pausePanel, "Resume")))) tap(*router, rt.find("Paus"));
  } else if (in->keyDown("R") && pausePanel) {
    tap(*router, under(pausePanel, "Restart"));
  }
}

}  // namespace game
