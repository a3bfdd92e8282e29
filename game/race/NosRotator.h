// Spins a nitro pickup about its own vertical axis, 70 degrees per second of
// game time. Put on every pickup by the level builder's hook.
#pragma once
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace game {

class NosRotator : public engine::Behaviour {
 public:
  void update() override {
    auto& t = gameObject().transform();
    t.localRotation = t.localRotation * glm::angleAxis(glm::radians(70.0f * time().deltaTime), glm::vec3(0, 1, 0));
  }
};

}  // namespace game
