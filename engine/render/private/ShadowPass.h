// The directional light's shadow map: a depth texture drawn from the light
// over a box that follows the camera in steps (whole texels, so edges do not
// crawl, and a few metres at a time, so the box stays put for many frames).
// Casters that have not moved for a while are drawn into a kept map, redrawn
// only when the box or one of them changes; each frame copies it and adds the
// moving ones (the car). A still view costs nothing. Owned by GlRenderer; it
// does not light anything.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/render/private/GlProgram.h"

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
  void invalidate() {
    valid_ = stillValid_ = false;
    seen_.clear();
  }

 private:
  struct Caster {
    const void* gpu;
    glm::mat4 model;
    std::uint32_t count;
  };
  struct Map {
    GLuint fbo = 0, texture = 0;
  };
  // A caster counts as still once its place has not changed for this many frames.
  static constexpr int kStillFrames = 30;
  struct Seen {
    glm::mat4 model;
    int stillFrames = 0;
  };
  void ensureMap(Map& m, int size);
  void releaseMap(Map& m);
  void draw(const std::vector<Caster>& casters, const glm::mat4& lightViewProj, FrameStats& stats);

  GlProgram depth_;
  bool ok_ = false;
  Map still_, full_;  // the still casters alone; with the moving ones on top
  GLuint texture_ = 0;
  int size_ = 0;
  bool valid_ = false, stillValid_ = false;
  std::uint64_t drawnKey_ = 0, stillKey_ = 0;
  std::vector<Caster> stillCasters_, movingCasters_;
  std::unordered_map<const void*, Seen> seen_, seenNext_;
};

}  // namespace engine
