#include "game/race/LevelKeys.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/UiRouter.h"
#include "engine/ui/Widgets.h"
#include "game/camera/BackCameraView.h"
#include "game/state/ControlBindings.h"

namespace game {

namespace {
// The button a finger could press now, or null (inactive, covered, greyed out).
engine::GameObject* reachable(engine::UiRouter& router, engine::GameObject* o) {
  if (!o || !o->getComponent<engine::Selectable>()) return nullptr;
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

// Past these a stick or trigger is a thumb on the button.
constexpr float kStick = 0.35f, kTrigger = 0.3f;
}  // namespace

const char* LevelKeys::controlName(Control c) {
  static const char* const names[kControls] = {"accelarator", "brake", "left", "right", "NOS"};
  return names[c];
}

bool LevelKeys::wanted(const engine::Input& in, const engine::MachineSettings& keys, Control c) const {
  using namespace controls;
  switch (c) {
    case Pedal: return held(in, keys, kAccelerate) || in.gamepadThrottle > kTrigger;
    case Brake: return held(in, keys, kBrake) || in.gamepadBrake > kTrigger;
    case Left: return held(in, keys, kLeft) || in.gamepadSteer < -kStick;
    case Right: return held(in, keys, kRight) || in.gamepadSteer > kStick;
    case Nitro: return held(in, keys, kNitro);
    default: return false;
  }
}

bool LevelKeys::tap(engine::UiRouter& router, engine::GameObject* button) {
  engine::GameObject* b = reachable(router, button);
  if (!b || !b->getComponent<engine::Button>()) return false;
  const int finger = router.touchDown(*router.centreOf(*b));
  router.touchUp(finger);
  router.flush();
  return true;
}

void LevelKeys::lift(Control c) {
  if (fingers_[c] < 0) return;
  if (auto* router = engine::UiRouter::of(runtime())) {
    router->touchUp(fingers_[c]);
    router->flush();
  }
  fingers_[c] = -1;
}

void LevelKeys::hold(engine::UiRouter& router, Control c, bool want) {
  if (!want) return lift(c);
  if (fingers_[c] >= 0) return;
  engine::Runtime& rt = runtime();
  if (engine::GameObject* b = reachable(router, rt.find(controlName(c)))) {
    fingers_[c] = router.touchDown(*router.centreOf(*b));
    router.flush();
    return;
  }
  // The "Steering" scheme puts a wheel where the two buttons were: the key holds its end.
  if (c != Left && c != Right) return;
  engine::GameObject* wheel = reachable(router, rt.find("SteeringWheel"));
  if (!wheel || fingers_[c == Left ? Right : Left] >= 0) return;
  const glm::vec2 centre = *router.centreOf(*wheel);
  fingers_[c] = router.touchDown(centre);
  // The slider follows the finger and stops at its end, wherever past it the finger goes.
  router.touchMove(fingers_[c], centre + glm::vec2(c == Left ? -router.screen().x : router.screen().x, 0) * 0.5f);
  router.flush();
}

// A scene that goes away with a key still down must not leave a finger on the router.
void LevelKeys::onDisable() {
  for (int c = 0; c < kControls; ++c) lift(Control(c));
  if (auto* in = runtime().service<engine::Input>()) in->tiltKeys = 0.0f;
}

void LevelKeys::update() {
  engine::Runtime& rt = runtime();
  auto* in = rt.service<engine::Input>();
  auto* router = engine::UiRouter::of(rt);
  if (!in || !router) return;

  const engine::MachineSettings& keys = controls::settings(rt);
  for (int c = 0; c < kControls; ++c) hold(*router, Control(c), wanted(*in, keys, Control(c)));
  // An emulated tilt leans only with the fingers the keys hold on the steering, so it too is
  // refused wherever they are (the intro, the panels, an ad).
  in->tiltKeys = float(holding(Right)) - float(holding(Left));
  // The rear view while its key is held, where a scene has one; only while the car can be driven.
  if (auto* rear = BackCameraView::instance()) {
    engine::GameObject* pedal = rt.find(controlName(Pedal));
    rear->isCamera = controls::held(*in, keys, controls::kCamera) && reachable(*router, pedal);
  }

  // Esc is the router's "back" (it presses "Resume" or "Paus" here); the pause binding means the same.
  engine::GameObject* pausePanel = rt.find("pausPanel");
  if (controls::pressed(*in, keys, controls::kPause)) {
    // While the panel is up Start means "Resume"; a covered "Paus" (the pause overlay's 3 s) takes no second press.
    if (!(pausePanel && tap(*router, under(pausePanel, "Resume")))) tap(*router, rt.find("Paus"));
  } else if (in->keyDown("R") && pausePanel) {
    tap(*router, under(pausePanel, "Restart"));
  }
}

}  // namespace game
