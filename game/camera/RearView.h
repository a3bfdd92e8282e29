// The rear view: a camera ahead of the car looking back over it at the road
// behind, shown while the player holds the rear-view control. While it is on
// the driving camera is switched off, so the frame is drawn once, not twice;
// on release the driving camera comes back as it was.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

namespace engine {
class Camera;
class ChaseCamera;
class GameObject;
class Runtime;
}  // namespace engine

namespace game {

class RearViewFollow : public engine::Behaviour {
 public:
  engine::Handle<engine::ChaseCamera> chase;  // whose car, distance and height it mirrors

  void lateUpdate() override;

 private:
  bool chaseOff_ = false;  // we switched the driving camera off and owe it back
  glm::vec3 heading_{0.0f, 0.0f, 1.0f};
};

// "RearCamera", its switch (BackCameraView) and its follower, for a scene with a driving camera.
engine::GameObject& buildRearCamera(engine::Runtime& rt, engine::ChaseCamera& chase);

}  // namespace game
