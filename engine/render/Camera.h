// A view into the 3D world from its object's transform (looking along +z).
// Enabled cameras render in depth order, lowest first, into the same target;
// a camera that clears DepthOnly draws on top of the ones before it.
#pragma once
#include <glm/glm.hpp>

#include "engine/render/RenderWorld.h"

namespace engine {

enum class CameraClear { Sky, SolidColor, DepthOnly };

class Camera : public RenderComponent {
 public:
  Camera() : RenderComponent(RenderKind::Camera) {}
  bool enabled = true;
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  int depth = 0;
  CameraClear clear = CameraClear::Sky;
  glm::vec4 backgroundColor{0.1f, 0.12f, 0.16f, 1.0f};

  glm::mat4 view() const;
  glm::mat4 projection(float aspect) const;
};

}  // namespace engine
