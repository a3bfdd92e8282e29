#include "game/camera/RearView.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/vehicle/ChaseCamera.h"
#include "game/camera/BackCameraView.h"

namespace game {

void RearViewFollow::lateUpdate() {
  auto* c = chase.get();
  auto* rear = gameObject().getComponent<BackCameraView>();
  auto* driving = c ? c->gameObject().getComponent<engine::Camera>() : nullptr;
  const bool on = rear && rear->isCamera && c && c->target();
  if (driving) {
    if (on && driving->enabled) {
      driving->enabled = false;
      chaseOff_ = true;
    } else if (!on && chaseOff_) {
      driving->enabled = true;
      chaseOff_ = false;
    }
  }
  // Set here as well as by the switch, so the two cameras change over in the same frame.
  if (auto* own = gameObject().getComponent<engine::Camera>()) own->enabled = on;
  if (!on) return;
  // The chase camera's place mirrored to the car's nose, looking back at it; a car pointing
  // straight up or down mid-flip keeps the last heading, as the chase camera does.
  engine::GameObject* car = c->target();
  const glm::vec3 at = car->transform().drawPosition();
  const glm::vec3 f = car->transform().drawRotation() * glm::vec3(0, 0, 1);
  if (f.x * f.x + f.z * f.z > 1e-4f) heading_ = glm::normalize(glm::vec3(f.x, 0.0f, f.z));
  const glm::vec3 eye = at + heading_ * c->distance + glm::vec3(0.0f, c->height, 0.0f);
  auto& t = gameObject().transform();
  t.setPosition(eye);
  const glm::vec3 look = at + glm::vec3(0.0f, c->lookHeight, 0.0f) - eye;
  if (glm::dot(look, look) > 1e-6f) t.setRotation(glm::quatLookAtLH(glm::normalize(look), glm::vec3(0, 1, 0)));
}

engine::GameObject& buildRearCamera(engine::Runtime& rt, engine::ChaseCamera& chase) {
  auto& o = rt.createObject("RearCamera");
  auto& cam = o.addComponent<engine::Camera>();
  // The same lens as the driving camera, so the view back has its field, and its far clip
  // where the fog ends.
  if (const auto* driving = chase.gameObject().getComponent<engine::Camera>()) {
    cam.fieldOfView = driving->fieldOfView;
    cam.nearClip = driving->nearClip;
    cam.farClip = driving->farClip;
  }
  cam.enabled = false;
  o.addComponent<BackCameraView>();
  o.addComponent<RearViewFollow>().chase = engine::handleTo(&chase);
  return o;
}

}  // namespace game
