/*
 * Publishes this component with its flag cleared, then copies the flag onto the object's camera at
 * every update.
 */
#include "game/camera/BackCameraView.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace game {

void BackCameraView::start() {
  instance_ = engine::handleTo(this);
  isCamera = false;
}

void BackCameraView::update() {
  if (auto* cam = gameObject().getComponent<engine::Camera>()) cam->enabled = isCamera;
}

}  // namespace game
