// Draws textured, distance-field and exact-shape triangles from the UI
// atlas: every canvas and the debug overlay in screen pixels, and the world's
// sprites and particles (EffectsPass hands it billboards in world space).
// Owns the UI program, its vertex buffer and the atlas texture (re-uploaded
// when the atlas changes). Owned by GlRenderer; painting is UiPainter's job.
#pragma once
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/render/private/GlProgram.h"
#include "engine/ui/UiPainter.h"

namespace engine {

struct FrameStats;

class UiPass {
 public:
  UiPass();
  ~UiPass();
  UiPass(const UiPass&) = delete;
  UiPass& operator=(const UiPass&) = delete;
  bool ok() const { return ok_; }

  void uploadAtlas(const UiAtlas& atlas);
  // The painter's vertices and batches, in pixels of a `size` target (blending, scissor, no depth).
  void drawBatches(const std::vector<UiVertex>& verts, const std::vector<UiBatch>& batches, glm::ivec2 size,
                   FrameStats& stats);
  // World-space triangles under the depth test, not writing depth; additive or blended.
  void drawWorld(const std::vector<UiVertex>& verts, const glm::mat4& viewProj, bool additive, FrameStats& stats);

 private:
  void bind(GlProgram& program, const glm::mat4& proj, const std::vector<UiVertex>& verts);
  GlProgram ui_;        // every kind in one program (world sprites)
  GlProgram kinds_[3];  // one kind each (the screen's UI, drawn in runs of one kind)
  GLuint vao_ = 0, vbo_ = 0, atlas_ = 0;
  std::uint32_t atlasVersion_ = 0;
  bool atlasMade_ = false;
  bool ok_ = false;
};

}  // namespace engine
