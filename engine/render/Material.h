// How one sub-mesh looks: a colour, an optional procedural texture by name
// (see ProceduralTextures.h), its offset and tiling, and alpha. Plain data the
// scene builders fill; the renderer turns it into shader uniforms.
#pragma once
#include <string>

#include <glm/glm.hpp>

namespace engine {

struct Material {
  glm::vec3 color{1.0f};
  std::string texture;            // empty: colour only
  glm::vec2 textureOffset{0.0f};  // scrolled by behaviours (moving arrows, conveyor)
  glm::vec2 textureScale{1.0f};   // repeats per uv unit (uvs are in metres)
  float alpha = 1.0f;             // below 1: drawn after the opaque pass, blended
  float emission = 0.0f;          // 0 lit, 1 full colour regardless of light (signs, lamps)
};

}  // namespace engine
