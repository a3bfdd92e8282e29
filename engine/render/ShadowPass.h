// The directional light's shadow map: a depth texture drawn from the light
// over a box that follows the camera, snapped to whole texels so edges do not
// crawl. Drawn again only when the light's box, the map size or any caster
// (its mesh, its place, whether it is shown) changed since the last frame,
// so a still view costs nothing. Owned by GlRenderer; it does not light anything.
#pragma once
#include <cstdint>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/render/GlProgram.h"

namespace engine {

class GpuResources;
class RenderWorld;
struct FrameStats;

class ShadowPass {
 public:
  ShadowPass();
  ~ShadowPass();
  ShadowPass(const ShadowPass&) = delete;
  ShadowPass& operator=(const ShadowPass&) = delete;
  bool ok() const { return ok_; }

  // The light's view-projection for a camera at `camPos` looking along `camFwd`.
  static glm::mat4 fit(glm::vec3 lightDir, glm::vec3 camPos, glm::vec3 camFwd, int mapSize);
  // Brings the map up to date; true when it was drawn this frame.
  bool update(const RenderWorld& world, GpuResources& gpu, const glm::mat4& lightViewProj, int mapSize,
              FrameStats& stats);
  GLuint texture() const { return texture_; }
  // Forget the map (a scene unloaded, a capture drawn with other settings).
  void invalidate() { valid_ = false; }

 private:
  struct Caster {
    const void* gpu;
    glm::mat4 model;
    std::uint32_t count;
  };
  GlProgram depth_;
  bool ok_ = false;
  GLuint fbo_ = 0, texture_ = 0;
  int size_ = 0;
  bool valid_ = false;
  std::uint64_t drawnKey_ = 0;
  std::vector<Caster> casters_;
};

}  // namespace engine
