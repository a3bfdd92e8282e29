// Moves a stunt track's obstacle: "spin" turns it about its vertical axis at
// `speed` degrees a second, "slide" swings it `travel` metres either side of
// its place along its local x at `speed` metres a second. Game-time based, so
// the obstacle waits while the game is paused. Attached by the level hook.
#pragma once
#include <cmath>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace game {

class ObstacleMover : public engine::Behaviour {
 public:
  std::string kind = "spin";
  float speed = 0.0f;
  float travel = 0.0f;

  void start() override {
    home_ = gameObject().transform().localPosition;
    axis_ = gameObject().transform().localRotation * glm::vec3(1, 0, 0);
    phase_ = travel;  // starts at its place, moving to the right
  }
  void update() override {
    auto& t = gameObject().transform();
    const float dt = time().deltaTime;
    if (kind == "spin") {
      t.localRotation = t.localRotation * glm::angleAxis(glm::radians(speed * dt), glm::vec3(0, 1, 0));
    } else if (kind == "slide" && travel > 0.0f) {
      phase_ += speed * dt;
      // A triangle wave: constant speed, turning at either end.
      const float span = 4.0f * travel;
      float p = std::fmod(phase_, span);
      float off = p < 2.0f * travel ? p - travel : 3.0f * travel - p;
      t.localPosition = home_ + axis_ * off;
    }
  }

 private:
  glm::vec3 home_{0.0f}, axis_{1, 0, 0};
  float phase_ = 0.0f;
};

}  // namespace game
