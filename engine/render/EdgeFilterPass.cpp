/*
 * Redraws a finished picture through an edge-filter shader into whichever framebuffer the caller
 * has bound. One shader source is built in two variants, and draw() picks by comparing source and
 * target sizes.
 */
#include "engine/render/private/EdgeFilterPass.h"

#include "engine/render/GlShaders.h"

namespace engine {

EdgeFilterPass::EdgeFilterPass() {
  ok_ = program_.build("edge filter", shaders::kEdgeFilterVertex, shaders::kEdgeFilterFragment, "#define SCALED 0\n") &&
        scaled_.build("edge filter", shaders::kEdgeFilterVertex, shaders::kEdgeFilterFragment, "#define SCALED 1\n");
  // A core profile refuses to draw without a bound vertex array, even one with no attributes.
  glGenVertexArrays(1, &vao_);
}

EdgeFilterPass::~EdgeFilterPass() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

void EdgeFilterPass::draw(GLuint picture, glm::ivec2 from, glm::ivec2 to) {
  if (!ok_) return;
  glViewport(0, 0, to.x, to.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  GlProgram& p = from == to ? program_ : scaled_;
  p.use();
  p.set("uPicture", 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, picture);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // glClear obeys the depth mask, so a later depth clear needs it back on.
  glDepthMask(GL_TRUE);
}

}  // namespace engine
