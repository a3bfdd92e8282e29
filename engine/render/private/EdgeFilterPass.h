// The top preset's anti-aliasing on any driver: a post filter over the finished 3D
// picture that finds stair-step edges by their brightness and softens them. Four
// samples a pixel cost a software rasteriser three times the whole frame; this is one
// full-screen pass of five plain fetches. A picture the frame budget made smaller
// than the target is only scaled up.
// Owned by GlRenderer; it draws one full-screen triangle.
#pragma once
#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/render/private/GlProgram.h"

namespace engine {

class EdgeFilterPass {
 public:
  EdgeFilterPass();
  ~EdgeFilterPass();
  EdgeFilterPass(const EdgeFilterPass&) = delete;
  EdgeFilterPass& operator=(const EdgeFilterPass&) = delete;
  bool ok() const { return ok_; }
  // Draws `picture` (a texture of `from` pixels) filtered into the bound framebuffer's `to` pixels.
  void draw(GLuint picture, glm::ivec2 from, glm::ivec2 to);

 private:
  GlProgram program_, scaled_;
  GLuint vao_ = 0;
  bool ok_ = false;
};

}  // namespace engine
