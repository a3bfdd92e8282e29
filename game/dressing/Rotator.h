// Per-frame spinners: `Rotator` turns its object about its own axes by
// direction x speed degrees a frame; `GarageRotator` and `HurdleMover` turn it
// about its own vertical axis by speed degrees a frame. Frame-rate bound on
// purpose (the scenes were tuned that way). Set up by the scene builders.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace game {

class Rotator : public engine::Behaviour {
 public:
  glm::vec3 direction{0, 1, 0};
  float speed = 1.0f;
  void update() override {
    auto& t = gameObject().transform();
    t.localRotation = t.localRotation * glm::quat(glm::radians(direction * speed));
  }
};

class GarageRotator : public engine::Behaviour {
 public:
  float speed = 1.0f;
  void update() override {
    auto& t = gameObject().transform();
    t.localRotation = t.localRotation * glm::angleAxis(glm::radians(speed), glm::vec3(0, 1, 0));
  }
};

class HurdleMover : public GarageRotator {};

}  // namespace game
