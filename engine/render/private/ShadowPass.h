// The directional light's shadow map: a depth texture drawn from the light over
// a box that follows the camera in small steps of whole texels. The map wraps
// around (a texel's place is its world position modulo the map's size), so a
// step of the box draws only the strip it uncovers, and the depth is the height
// along the light within a fixed window, so the box's moves never change what
// is kept. Still casters are kept in one map, redrawn only where one of them
// changes; a second map adds the moving ones (the car) on a copy, touched only
// where they are and were. A still view costs nothing. Owned by GlRenderer; it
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
  // What the lit shader needs to read the map.
  struct Lookup {
    glm::mat4 sample{1.0f};  // world to map coordinates: x, y in map sizes (wrapping), z the depth, biased
    glm::vec3 box{0.0f};     // the box the map holds now: its centre in map coordinates and half its size
    glm::mat4 clip{1.0f};    // world to the box's clip space: what the map can shade
  };
  ShadowPass();
  ~ShadowPass();
  ShadowPass(const ShadowPass&) = delete;
  ShadowPass& operator=(const ShadowPass&) = delete;
  bool ok() const { return ok_; }

  // Brings the map up to date for a camera at `camPos` looking along `camFwd`; true when anything
  // was drawn into it this frame (stats.shadowStillDrawn when the still world's part was).
  bool update(const RenderWorld& world, GpuResources& gpu, glm::vec3 lightDir, glm::vec3 camPos, glm::vec3 camFwd,
              int mapSize, FrameStats& stats);
  GLuint texture() const { return texture_; }
  const Lookup& lookup() const { return lookup_; }
  // Forget the map (a scene unloaded, a capture drawn with other settings).
  void invalidate() {
    valid_ = false;
    seen_.clear();
  }

  // Texels of the wrapping map by their world place (half-open).
  struct TexRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
  };

 private:
  struct Caster {
    const void* gpu;
    glm::mat4 model;
    std::uint32_t count;
    TexRect rect;
  };
  struct Map {
    GLuint fbo = 0, texture = 0;
  };
  // A caster counts as still once its place has not changed for this many frames.
  static constexpr int kStillFrames = 30;
  struct Seen {
    glm::mat4 model;
    const void* gpu = nullptr;
    std::uint32_t version = 0, count = 0;
    int stillFrames = 0;
    TexRect rect;
    bool inStill = false;  // drawn into the still map
  };
  void ensureMap(Map& m, int size);
  void releaseMap(Map& m);
  // Draws the casters that reach `r` into the bound map, the rest of the map untouched.
  void drawRect(const std::vector<Caster>& casters, TexRect r, bool clear, FrameStats& stats);
  void copyRect(TexRect r);  // the still map's texels into the full one
  // The steps of update: the window of heights (true when it moved: the map is drawn anew), the
  // casters sorted and their changes, the strips a step of the box uncovers, the shader's view of
  // the map, and the drawing.
  bool placeWindow(glm::vec3 lightDir, float camY, int size, float texel);
  void collect(const RenderWorld& world, GpuResources& gpu, float texel, TexRect box, TexRect old, bool reset,
               std::vector<TexRect>& dirty);
  static void addUncovered(TexRect box, TexRect old, std::vector<TexRect>& dirty);
  void setLookup(TexRect box, int size);
  void drawChanges(const std::vector<TexRect>& dirty, TexRect box, int size, FrameStats& stats);

  GlProgram depth_;
  bool ok_ = false;
  Map still_, full_;  // the still casters alone; with the moving ones on top
  GLuint texture_ = 0;
  Lookup lookup_;
  int size_ = 0;
  bool valid_ = false, fullStale_ = true;
  glm::vec3 lightDir_{0.0f};
  glm::mat4 texelSpace_{1.0f};  // world to (texel x, texel y, depth)
  float heightTop_ = 0;
  TexRect box_;
  std::vector<Caster> stillCasters_, movingCasters_;
  std::vector<TexRect> movedRects_;  // where the full map holds moving casters
  std::unordered_map<const void*, Seen> seen_, seenNext_;
};

}  // namespace engine
