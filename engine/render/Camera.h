// A view into the 3D world from its object's transform (looking along +z).
// Enabled cameras render in depth order, lowest first, into the same target;
// a camera that clears DepthOnly draws on top of the ones before it.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/world/RenderWorld.h"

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

  // World to GL eye space, world +x on the screen's right.
  glm::mat4 view() const;
  // The same for any pose: for code that frames or projects without a camera object.
  static glm::mat4 viewFor(glm::vec3 position, const glm::quat& rotation);
  // Meshes wind counter-clockwise about their outward normals (a right-hand cross product);
  // seen through view() that winding shows clockwise, so the world pass culls with this.
  static constexpr bool frontFaceClockwise = true;
  glm::mat4 projection(float aspect) const;
};

}  // namespace engine
