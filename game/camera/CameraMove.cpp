#include "game/camera/CameraMove.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"

namespace game {

namespace {
// Per-pixel and per-axis-unit factors of the drag; the drag is per frame on purpose.
constexpr float kTouchFactor = 0.02f;
constexpr float kTwoFingerFactor = 0.005f;
constexpr float kSettleSeconds = 0.3f;
}  // namespace

void CameraMove::start() { startCoroutine(startSequence()); }

engine::Task CameraMove::startSequence() {
  x = transform().localEulerDegrees().y;
  // A physics body on the camera must not be spun by the world.
  if (auto* body = gameObject().getComponent<engine::Rigidbody>()) body->setFreezeRotation(true);
  co_await engine::waitForSecondsRealtime(kSettleSeconds);
  if (!isGarage) {
    engine::GameObject* player = runtime().findWithTag("Player");
    target = player ? player->handle() : engine::Handle<engine::GameObject>{};
  }
  x = newXValue;
  instance_ = engine::handleTo(this);
}

void CameraMove::update() {
  engine::GameObject* t = target.get();
  if (!canDrag || !t || !gameObject().getComponent<engine::Camera>()) return;
  if (auto* in = runtime().service<engine::Input>()) {
    if (in->touchCount() == 1 && in->touches[0].phase == engine::TouchPhase::Moved)
      x += in->touches[0].deltaPosition.x * xSpeed * kTouchFactor;
    if (in->touchCount() == 2) x += in->mouseAxisX * xSpeed * kTwoFingerFactor;
  }
  t->transform().setRotation(glm::angleAxis(glm::radians(-x), glm::vec3(0, 1, 0)));
}

}  // namespace game
