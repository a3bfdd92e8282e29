// Sunlight shining along its object's +z. The renderer uses the brightest
// enabled one for lighting and, at quality 3 and up, for the shadow map.
#pragma once
#include <glm/glm.hpp>

#include "engine/world/RenderWorld.h"

namespace engine {

class DirectionalLight : public RenderComponent {
 public:
  DirectionalLight() : RenderComponent(RenderKind::Light) {}
  bool enabled = true;
  float intensity = 1.0f;
  glm::vec3 color{1.0f, 0.97f, 0.9f};
  bool shadows = true;
};

}  // namespace engine
