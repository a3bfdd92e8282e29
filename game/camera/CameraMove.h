// The drag turntable: a finger dragged across the screen turns `target` about
// its vertical axis. Sits on a camera object (the camera itself stays put).
// The garage points `target` at the car on show; elsewhere it takes the
// object tagged "Player". It never creates or moves the target otherwise.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

class CameraMove : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> target;
  float xSpeed = 175.0f;
  bool canDrag = false;
  bool isGarage = false;
  float newXValue = -15.0f;
  float x = 0.0f;  // turn angle, degrees; the target's yaw is -x

  // The turntable of the running scene, published once its start sequence is over.
  static CameraMove* instance() { return instance_.get(); }

  void start() override;
  void update() override;

 private:
  engine::Task startSequence();
  static inline engine::Handle<CameraMove> instance_;
};

}  // namespace game
