// The visible parts of a car: a "Body" child and one child per wheel that
// spins and steers with the physics wheel. The car's builder creates the
// children, hangs the CarMeshes renderers on them and hands them over (the
// paint colour and material slot are here for a paint shop). Draws nothing itself.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

namespace engine {

class GameObject;

class CarVisual : public Behaviour {
 public:
  glm::vec3 colour{0.8f, 0.1f, 0.1f};
  int paintMaterialIndex = 0;
  glm::vec3 bodySize{1.8f, 0.7f, 4.0f};
  float wheelRadius = 0.36f;
  float wheelWidth = 0.26f;
  float wheelOutset = 0.0f;  // the wheels' looks stand this far outboard of the physics wheels
  Handle<GameObject> body;
  std::vector<Handle<GameObject>> wheels;  // same order as the car's wheel setup

  void lateUpdate() override;
};

}  // namespace engine
