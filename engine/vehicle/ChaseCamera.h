// Keeps the camera behind and above its car, easing after it so bumps and
// landings do not shake the view. Put on the camera object by the scene's
// builder; the target's CarCameraSettings give the distance. Never moves the car.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

namespace engine {

class GameObject;

class ChaseCamera : public Behaviour {
 public:
  float distance = 6.0f;  // wanted horizontal distance behind the car
  float height = 2.2f;
  float lookHeight = 0.8f;  // aims a little above the car's origin
  float smoothing = 5.0f;   // 1/s: how quickly it catches up

  // Takes the car's CarCameraSettings (if it has them) and jumps behind it.
  void setTarget(GameObject* car);
  GameObject* target() const { return target_.get(); }
  void setDistance(float d) { distance = d; }
  float currentDistance() const;  // horizontal distance to the car right now
  void snap();                    // to the wanted place at once (after a respawn)

  void start() override;
  void lateUpdate() override;

 private:
  glm::vec3 wantedOffset() const;
  glm::vec3 anchor() const;
  Handle<GameObject> target_;
  glm::vec3 heading_{0.0f, 0.0f, 1.0f};
  glm::vec3 offset_{0.0f};
  float followY_ = 0.0f;
};

}  // namespace engine
