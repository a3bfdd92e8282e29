/*
 * Draws lists of textured triangles with OpenGL, either flat over a target in pixel coordinates or
 * inside the 3D scene under a camera's matrix. Both ways go through bind(), which refills one
 * shared vertex buffer and sets the uniforms, so each call replaces the vertices of the one
 * before. Neither draw call uploads the atlas: uploadAtlas() has to run first whenever the glyphs
 * or pictures in it changed.
 */
#include "engine/render/private/UiPass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/GlShaders.h"
#include "engine/render/private/GlRenderer.h"

namespace engine {
namespace {

// Thresholds lie halfway between whole numbers, so a float such as 0.98 still counts as kind 1.
int kindOf(const UiVertex& v) { return v.shape.x < 0.5f ? 0 : (v.shape.x < 1.5f ? 1 : 2); }

}  // namespace

UiPass::UiPass() {
  ok_ = ui_.build("ui", shaders::kUiVertex, shaders::kUiFragment, "#define KIND 3\n");
  // The && stops at the first failure: later variants are then not built and ok_ stays false.
  for (int k = 0; k < 3; ++k)
    ok_ = ok_ &&
          kinds_[k].build("ui", shaders::kUiVertex, shaders::kUiFragment, "#define KIND " + std::to_string(k) + "\n");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, position));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, uv));
  glEnableVertexAttribArray(2);
  // Colour bytes are normalised, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), (void*)offsetof(UiVertex, color));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, shape));
  glBindVertexArray(0);
  glGenTextures(1, &atlas_);
}

UiPass::~UiPass() {
  glDeleteTextures(1, &atlas_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void UiPass::uploadAtlas(const UiAtlas& atlas) {
  if (atlasVersion_ == atlas.version()) return;
  glBindTexture(GL_TEXTURE_2D, atlas_);
  if (!atlasMade_) {
    // Two bytes a texel read as (tone, tone, tone, alpha): half the memory of RGBA, same picture.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, UiAtlas::kWidth, UiAtlas::kHeight, 0, GL_RG, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps; with only level 0 the texture would be
    // incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_RED);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_RED);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_RED);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_GREEN);
    atlasMade_ = true;
  }
  // Only the rows that hold anything, and two empty ones under them for the bilinear taps of the
  // last shelf; nothing samples the rest. Rows the CPU let go of are already here.
  int from = atlas.keptRows(), to = std::min(atlas.usedRows() + 2, UiAtlas::kHeight);
  if (to > from && !atlas.pixels().empty()) {
    // Rows are tightly packed two-byte texels, so the default four-byte row alignment is lifted
    // for the upload and put back after it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, from, UiAtlas::kWidth, to - from, GL_RG, GL_UNSIGNED_BYTE,
                    atlas.pixels().data() + std::size_t(from) * UiAtlas::kWidth * UiAtlas::kChannels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  }
  atlasVersion_ = atlas.version();
}

void UiPass::bind(GlProgram& program, const glm::mat4& proj, const std::vector<UiVertex>& verts) {
  for (GlProgram* p : {&ui_, &kinds_[0], &kinds_[1], &kinds_[2]}) {
    // Passing kinds_[0] stands for the whole set: nothing is skipped and all four programs get the
    // matrix. For ui_ the others are skipped, which leaves ui_ in use for the draw.
    if (p != &program && &program != &kinds_[0]) continue;
    p->use();
    p->set("uProj", proj);
    p->set("uAtlas", 0);
    p->set("uEdge", UiAtlas::kSdfEdge);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glBindVertexArray(vao_);
  // The array buffer binding is not part of the vertex array's state, so glBufferData needs it
  // bound here.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(UiVertex)), verts.data(), GL_STREAM_DRAW);
}

void UiPass::drawBatches(const std::vector<UiVertex>& verts, const std::vector<UiBatch>& batches, glm::ivec2 size,
                         FrameStats& stats) {
  if (verts.empty()) return;
  bind(kinds_[0], glm::ortho(0.0f, float(size.x), 0.0f, float(size.y), -1.0f, 1.0f), verts);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha adds up as coverage: 0.5 drawn over 0.5 gives 0.75, and an opaque target stays at 1.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // bind() leaves the last variant in use, so -1 forces the first run to choose its own.
  int current = -1;
  for (const UiBatch& b : batches) {
    if (!b.count) continue;
    if (b.scissor) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(int(std::floor(b.clip.x)), int(std::floor(b.clip.y)), int(std::ceil(b.clip.w)),
                int(std::ceil(b.clip.h)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    // Runs of triangles of one kind, in painting order.
    std::size_t end = std::min(b.first + b.count, verts.size());
    // Nine vertices of kinds 0, 0, 1 become two draws, of six and three vertices; a leftover of
    // one or two vertices is not drawn.
    for (std::size_t run = b.first; run + 2 < end;) {
      int kind = kindOf(verts[run]);
      std::size_t next = run + 3;
      while (next + 2 < end && kindOf(verts[next]) == kind) next += 3;
      if (kind != current) {
        kinds_[kind].use();
        current = kind;
      }
      glDrawArrays(GL_TRIANGLES, GLint(run), GLsizei(next - run));
      ++stats.drawCalls;
      run = next;
    }
    stats.triangles += long(b.count / 3);
  }
  // Depth test and culling stay off; WorldPass::draw turns both on for itself.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

void UiPass::drawWorld(const std::vector<UiVertex>& verts, const glm::mat4& viewProj, bool additive,
                       FrameStats& stats) {
  if (verts.empty()) return;
  bind(ui_, viewProj, verts);
  glEnable(GL_DEPTH_TEST);
  // Tested against the scene's depth but not written, so see-through triangles do not cut holes in
  // one another.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  if (additive)
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
  else
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts.size()));
  ++stats.drawCalls;
  stats.triangles += long(verts.size() / 3);
  // glClear obeys the depth mask, and WorldPass::draw clears depth before setting it, so it must
  // be back on here.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace engine
