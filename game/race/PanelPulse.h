// The claim panel's gentle breathing while it waits for a claim; the level
// controller switches it off in the result step, which leaves the panel at its
// own size. On the result panel's object, put there by the level scene builder.
#pragma once
#include <cmath>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace game {

class PanelPulse : public engine::Behaviour {
 public:
  float amount = 0.015f;  // share of the size
  float rate = 3.0f;      // radians per second of real time, so it breathes on the slowed claim too
  void update() override {
    t_ += time().unscaledDeltaTime;
    gameObject().transform().localScale = glm::vec3(1.0f + amount * std::sin(t_ * rate));
  }
  void onDisable() override { gameObject().transform().localScale = glm::vec3(1.0f); }

 private:
  float t_ = 0.0f;
};

}  // namespace game
