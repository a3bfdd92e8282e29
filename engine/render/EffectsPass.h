// The world's flat things: sprite renderers (facing their -z or the camera)
// and the live particles of every effect, as quads from the UI atlas drawn
// under the depth test after the meshes, see-through first, then glows.
// Owned by GlRenderer; it only draws (ParticleSimulator moves the particles).
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/UiPainter.h"

namespace engine {

class RenderWorld;
class UiPass;
struct FrameStats;
struct SpriteInfo;

class EffectsPass {
 public:
  void draw(const RenderWorld& world, const UiPainter& painter, UiPass& ui, const glm::mat4& viewProj,
            const glm::mat4& view, FrameStats& stats);

 private:
  void quad(std::vector<UiVertex>& out, glm::vec3 c, glm::vec3 right, glm::vec3 up, const SpriteInfo* s,
            glm::vec2 white, glm::vec4 col);
  std::vector<UiVertex> blend_, add_;
};

}  // namespace engine
