/*
 * Circles the camera in update while three coroutines from start run beside it: one counts down,
 * and two fade the sprite by taking turns through isFade. When the count lands on zero the canvas
 * and driving camera, both held back in start, are released and this object is destroyed.
 */
#include "game/dressing/SceneCameraRotator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/race/GamePlayController.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/state/Refs.h"

namespace game {

void SceneCameraRotator::setDrivingCamera(bool on) {
  if (auto* o = vroc_camera.get())
    if (auto* cam = o->getComponent<engine::Camera>()) cam->enabled = on;
}

void SceneCameraRotator::start() {
  if (auto* c = runtime().findWithTag("VrocCanvas")) canvas = c->handle();
  setDrivingCamera(false);
  refs::hide(canvas);
  if (auto* sp = runtime().find("SpawnPoint")) {
    pivot_ = sp->transform().position();
    glm::vec3 f = sp->transform().forward();
    // Starts 135 degrees round from the spawn's heading, so behind it and to one side: facing +z,
    // sin and cos of 135 degrees put the eye at about (8.5, 5, -8.5) from the pivot.
    angle_ = std::atan2(f.x, f.z) + 3.14159265f * 0.75f;
  }
  startCoroutine(countdown());
  startCoroutine(fadeInLoop());
  startCoroutine(fadeOutLoop());
}

void SceneCameraRotator::update() {
  angle_ += glm::radians(orbitDegreesPerSecond) * time().deltaTime;
  auto& t = gameObject().transform();
  glm::vec3 eye = pivot_ + glm::vec3(std::sin(angle_) * radius_, height_, std::cos(angle_) * radius_);
  t.setPosition(eye);
  glm::vec3 look = glm::normalize(pivot_ + glm::vec3(0, 0.8f, 0) - eye);
  t.setRotation(glm::quatLookAtLH(look, glm::vec3(0, 1, 0)));
}

engine::Task SceneCameraRotator::countdown() {
  // The release needs timer to land exactly on 0, so it must start at a whole number: 3 shows 3,
  // 2, 1 and then releases, while 2.5 would step to -0.5 and leave the loop.
  while (timer >= 0.0f) {
    if (timer <= 0.0f) {
      refs::show(canvas);
      setDrivingCamera(true);
      Prefs p = prefs(runtime());
      if (p.get(keys::TutStates) == 6)
        if (auto* gp = GamePlayController::instance()) {
          refs::showAt(gp->tutStates, 0);
          runtime().time().timeScale = 0.3f;
        }
      if (auto* t = countdownText.get()) t->gameObject().setActive(false);
      runtime().destroy(gameObject());
      co_return;
    }
    if (auto* t = countdownText.get()) t->text = std::to_string(int(std::ceil(timer)));
    timer -= 1.0f;
    co_await engine::waitForSeconds(1.0);
  }
}

engine::Task SceneCameraRotator::FadeTo(float aValue, float aTime) {
  auto* o = _sprite.get();
  auto* sr = o ? o->getComponent<engine::SpriteRenderer>() : nullptr;
  if (!sr) co_return;
  // Starting from the current alpha avoids a jump.
  const float a0 = sr->color.a;
  for (float t = 0.0f; t < 1.0f; t += time().deltaTime / aTime) {
    sr->color = {1, 1, 1, a0 + std::min(std::max(t, 0.0f), 1.0f) * (aValue - a0)};
    co_await engine::nextFrame();
  }
}

engine::Task SceneCameraRotator::fadeInLoop() {
  for (;;) {
    if (!isFade) {
      startCoroutine(FadeTo(1.0f, 1.0f));
      // The 1.5 s wait outlasts the 1 s fade, so isFade lets the fade-out begin only once this one
      // is over.
      co_await engine::waitForSeconds(1.5);
      isFade = true;
      co_await engine::waitForSeconds(1.0);
    } else {
      co_await engine::waitForSeconds(1.0);
    }
  }
}

engine::Task SceneCameraRotator::fadeOutLoop() {
  for (;;) {
    if (isFade) {
      startCoroutine(FadeTo(0.0f, 1.0f));
      co_await engine::waitForSeconds(3.0);
      isFade = false;
      co_await engine::waitForSeconds(1.0);
    } else {
      co_await engine::waitForSeconds(1.0);
    }
  }
}

}  // namespace game
