// Moves its object along the world forward axis, speeding up to one unit a
// frame. Set up by the scene builders.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace game {

class Runner : public engine::Behaviour {
 public:
  float speed = 0.01f;
  float acceleration = 1.0f;
  void update() override {
    if (speed < 1.0f) speed += acceleration * time().deltaTime;
    // Along the world's forward axis, whatever the object hangs under.
    auto& t = gameObject().transform();
    t.setPosition(t.position() + glm::vec3(0, 0, 1) * speed);
  }
};

}  // namespace game
