/*
 * Moves the visible wheels to their physics poses in the late update, pairing them by index.
 */
#include "engine/vehicle/CarVisual.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/vehicle/CarController.h"

namespace engine {

void CarVisual::lateUpdate() {
  auto* car = gameObject().getComponent<CarController>();
  if (!car) return;
  int n = std::min<int>(int(wheels.size()), car->wheelCount());
  for (int i = 0; i < n; ++i) {
    GameObject* w = wheels[i].get();
    if (!w) continue;
    CarController::WheelPose p = car->wheelPose(i);
    // copysign pushes the wheel away from the centre line: with an outset of 0.05, x 0.8 becomes
    // 0.85 and -0.8 becomes -0.85.
    w->transform().localPosition = p.localPosition + glm::vec3(std::copysign(wheelOutset, p.localPosition.x), 0, 0);
    w->transform().localRotation = p.localRotation;
  }
}

}  // namespace engine
