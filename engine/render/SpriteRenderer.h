// A flat picture in the 3D world: one of the code-drawn sprites (see
// SpriteAtlas.h), tinted and faded by its colour. Faces its object's -z (so a
// sign placed like a car reads from behind it), or the camera when billboard.
#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/world/RenderWorld.h"

namespace engine {

class SpriteRenderer : public RenderComponent {
 public:
  SpriteRenderer() : RenderComponent(RenderKind::Sprite) {}
  bool enabled = true;
  std::string sprite = "circle";
  glm::vec4 color{1.0f};  // alpha fades it
  glm::vec2 size{1.0f};   // metres, before the transform's scale
  bool billboard = false;
  bool additive = false;  // glows: light adds up instead of covering
};

}  // namespace engine
