#include "engine/render/private/ShadowPass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/GlShaders.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderMath.h"
#include "engine/render/private/GlRenderer.h"
#include "engine/render/private/GpuResources.h"
#include "engine/world/RenderWorld.h"

namespace engine {
namespace {

using TexRect = ShadowPass::TexRect;

TexRect intersect(TexRect a, TexRect b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
bool overlaps(TexRect a, TexRect b) { return !intersect(a, b).empty(); }
bool operator==(TexRect a, TexRect b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }
long area(TexRect r) { return r.empty() ? 0 : long(r.x1 - r.x0) * long(r.y1 - r.y0); }

int floorDiv(int a, int n) { return a >= 0 ? a / n : -((-a + n - 1) / n); }

// Overlapping rectangles joined, so no texel is drawn twice; the empty ones dropped.
void mergeRects(std::vector<TexRect>& rs) {
  rs.erase(std::remove_if(rs.begin(), rs.end(), [](TexRect r) { return r.empty(); }), rs.end());
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < rs.size() && !joined; ++i)
      for (std::size_t j = i + 1; j < rs.size() && !joined; ++j)
        if (overlaps(rs[i], rs[j])) {
          rs[i] = {std::min(rs[i].x0, rs[j].x0), std::min(rs[i].y0, rs[j].y0), std::max(rs[i].x1, rs[j].x1),
                   std::max(rs[i].y1, rs[j].y1)};
          rs.erase(rs.begin() + std::ptrdiff_t(j));
          joined = true;
        }
  }
}

// A rectangle of world texels cut where the wrapping map repeats: each piece with its repeat
// (kx, ky) and its place in the texture.
template <class Fn>
void forEachTile(TexRect r, int n, Fn fn) {
  for (int ky = floorDiv(r.y0, n); ky * n < r.y1; ++ky)
    for (int kx = floorDiv(r.x0, n); kx * n < r.x1; ++kx) {
      TexRect piece = intersect(r, {kx * n, ky * n, (kx + 1) * n, (ky + 1) * n});
      if (!piece.empty()) fn(kx, ky, piece);
    }
}

// World to one repeat of the map in clip space. Every piece of one repeat is drawn with the very
// same matrix, so a texel holds the same depth whether its strip came now or the map was drawn whole.
glm::mat4 tileMatrix(const glm::mat4& texelSpace, int kx, int ky, int n) {
  glm::dmat4 a(1.0);
  a[0][0] = 2.0 / n;
  a[3][0] = -(2.0 * kx + 1.0);
  a[1][1] = 2.0 / n;
  a[3][1] = -(2.0 * ky + 1.0);
  a[2][2] = 2.0;
  a[3][2] = -1.0;
  return glm::mat4(a * glm::dmat4(texelSpace));
}

bool depthClampAvailable() {
  static const bool has = epoxy_is_desktop_gl()
                              ? epoxy_gl_version() >= 32 || epoxy_has_gl_extension("GL_ARB_depth_clamp")
                              : epoxy_has_gl_extension("GL_EXT_depth_clamp");
  return has;
}

}  // namespace

ShadowPass::ShadowPass() { ok_ = depth_.build("depth", shaders::kDepthVertex, shaders::kDepthFragment); }

ShadowPass::~ShadowPass() {
  releaseMap(still_);
  releaseMap(full_);
}

void ShadowPass::releaseMap(Map& m) {
  if (m.texture) glDeleteTextures(1, &m.texture);
  if (m.fbo) glDeleteFramebuffers(1, &m.fbo);
  m = {};
}

void ShadowPass::ensureMap(Map& m, int size) {
  if (!m.texture) glGenTextures(1, &m.texture);
  if (!m.fbo) glGenFramebuffers(1, &m.fbo);
  glBindTexture(GL_TEXTURE_2D, m.texture);
  // 16 bits are ample over the 400 m of depth along the light (6 mm steps, under the polygon
  // offset) and halve the map's memory and the bandwidth of every lookup.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The map repeats: a lookup's filter across the texture's edge reads the texels next to it in the world.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.texture, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
}

void ShadowPass::drawRect(const std::vector<Caster>& casters, TexRect r, bool clear, FrameStats& stats) {
  forEachTile(r, size_, [&](int kx, int ky, TexRect piece) {
    glScissor(piece.x0 - kx * size_, piece.y0 - ky * size_, piece.x1 - piece.x0, piece.y1 - piece.y0);
    if (clear) glClear(GL_DEPTH_BUFFER_BIT);
    bool matrixSet = false;
    for (const Caster& k : casters) {
      if (!overlaps(k.rect, piece)) continue;
      if (!matrixSet) {
        depth_.set("uLightViewProj", tileMatrix(texelSpace_, kx, ky, size_));
        matrixSet = true;
      }
      depth_.set("uModel", k.model);
      glBindVertexArray(static_cast<const GpuMesh*>(k.gpu)->vao);
      glDrawElements(GL_TRIANGLES, GLsizei(k.count), GL_UNSIGNED_INT, nullptr);
      ++stats.drawCalls;
      stats.triangles += long(k.count / 3);
    }
  });
}

void ShadowPass::copyRect(TexRect r) {
  // A straight copy of the texels where the driver has one: a depth blit is a drawn pass.
  static const bool copyImage =
      epoxy_gl_version() >= (epoxy_is_desktop_gl() ? 43 : 32) || epoxy_has_gl_extension("GL_ARB_copy_image");
  forEachTile(r, size_, [&](int kx, int ky, TexRect piece) {
    int x = piece.x0 - kx * size_, y = piece.y0 - ky * size_, w = piece.x1 - piece.x0, h = piece.y1 - piece.y0;
    if (copyImage) {
      glCopyImageSubData(still_.texture, GL_TEXTURE_2D, 0, x, y, 0, full_.texture, GL_TEXTURE_2D, 0, x, y, 0, w, h, 1);
    } else {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, still_.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, full_.fbo);
      glBlitFramebuffer(x, y, x + w, y + h, x, y, x + w, y + h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }
  });
}

bool ShadowPass::placeWindow(glm::vec3 d, float camY, int size, float texel) {
  // The depth is the height (up the light's way), which orders every point along a ray of the light as
  // its distance does and does not depend on the box: 400 m along the rays, however steep they fall.
  const float up = d.y <= 0 ? 1.0f : -1.0f;
  const float range = 400.0f * std::max(std::abs(d.y), 0.05f);
  const float camHeight = up * camY;
  // The window of heights is placed around the camera; it moves (and the map is drawn anew) only
  // when the camera nears its edge, as on the way up to a sky track.
  if (valid_ && size == size_ && d == lightDir_ && camHeight >= heightTop_ - range * 0.85f &&
      camHeight <= heightTop_ - range * 0.3f)
    return false;
  if (size != size_) {
    ensureMap(still_, size);
    releaseMap(full_);
    size_ = size;
  }
  lightDir_ = d;
  heightTop_ = camHeight + range * 0.6f;
  glm::mat4 lv = glm::lookAt(glm::vec3(0), d, std::abs(d.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0));
  glm::mat4 t(0.0f);
  for (int c = 0; c < 4; ++c) {
    t[c][0] = lv[c][0] / texel;
    t[c][1] = lv[c][1] / texel;
  }
  t[1][2] = -up / range;
  t[3][2] = heightTop_ / range;
  t[3][3] = 1.0f;
  texelSpace_ = t;
  fullStale_ = true;
  movedRects_.clear();
  return true;
}

void ShadowPass::collect(const RenderWorld& world, GpuResources& gpu, float texel, TexRect box, TexRect old, bool reset,
                         std::vector<TexRect>& dirty) {
  stillCasters_.clear();
  movingCasters_.clear();
  seenNext_.clear();
  for (RenderComponent* c : world.list(RenderKind::Mesh)) {
    auto* r = static_cast<MeshRenderer*>(c);
    if (!r->enabled || !r->castShadows || !r->mesh || r->mesh->indices.empty()) continue;
    GpuMesh& g = gpu.mesh(r->mesh);
    const glm::mat4 model = r->transform().drawMatrix();
    const glm::vec4 at = texelSpace_ * (model * glm::vec4(g.center, 1));
    // Two texels more than the sphere: the lookups' filter and the soft taps reach that far.
    const float reach = g.radius * rendermath::maxScale(model) / texel + 2.0f;
    const TexRect rect{int(std::floor(at.x - reach)), int(std::floor(at.y - reach)), int(std::floor(at.x + reach)) + 1,
                       int(std::floor(at.y + reach)) + 1};
    if (!overlaps(rect, box)) continue;
    const auto count = std::uint32_t(r->mesh->indices.size());
    // New casters (a scene just built) count as still: most of a level never moves.
    Seen seen{model, &g, g.version, count, kStillFrames, rect, false};
    auto it = seen_.find(r);
    const bool known = it != seen_.end();
    if (known) {
      const Seen& p = it->second;
      const bool same = p.model == model && p.gpu == &g && p.version == g.version && p.count == count;
      seen.stillFrames = same ? std::min(p.stillFrames + 1, kStillFrames) : 0;
    }
    const Caster k{&g, model, count, rect};
    if (seen.stillFrames >= kStillFrames) {
      seen.inStill = true;
      stillCasters_.push_back(k);
      // The part in the box already drawn; the strip the box uncovers is drawn anyway.
      if (!reset && !(known && it->second.inStill)) dirty.push_back(intersect(rect, old));
    } else {
      movingCasters_.push_back(k);
    }
    seenNext_[r] = seen;
  }
  // A still caster that moved, went out or was switched off leaves its place to draw again.
  if (!reset)
    for (const auto& [r, p] : seen_) {
      if (!p.inStill) continue;
      auto n = seenNext_.find(r);
      if (n == seenNext_.end() || !n->second.inStill) dirty.push_back(p.rect);
    }
  seen_.swap(seenNext_);
}

void ShadowPass::addUncovered(TexRect box, TexRect old, std::vector<TexRect>& dirty) {
  if (box == old) return;
  if (!overlaps(box, old)) {
    dirty.push_back(box);
    return;
  }
  if (box.x1 > old.x1) dirty.push_back({old.x1, box.y0, box.x1, box.y1});
  if (box.x0 < old.x0) dirty.push_back({box.x0, box.y0, old.x0, box.y1});
  const int x0 = std::max(box.x0, old.x0), x1 = std::min(box.x1, old.x1);
  if (box.y1 > old.y1) dirty.push_back({x0, old.y1, x1, box.y1});
  if (box.y0 < old.y0) dirty.push_back({x0, box.y0, x1, old.y0});
}

void ShadowPass::setLookup(TexRect box, int size) {
  const glm::mat4& t = texelSpace_;
  const float n = float(size);
  lookup_.sample = glm::mat4(0.0f);
  for (int c = 0; c < 4; ++c) {
    lookup_.sample[c][0] = t[c][0] / n;
    lookup_.sample[c][1] = t[c][1] / n;
    lookup_.sample[c][2] = t[c][2];
  }
  // The receiver's depth a little nearer the light than its own caster's: no self-shadowing.
  lookup_.sample[3][2] -= 0.0015f;
  lookup_.sample[3][3] = 1.0f;
  // A margin of two texels inside the box's edge: the filter and the soft taps stay on its texels.
  lookup_.box = {float(box.x0 + box.x1) * 0.5f / n, float(box.y0 + box.y1) * 0.5f / n, 0.5f - 2.0f / n};
  // The box in clip space for the lit pass's choice of what takes a lookup; in depth it reaches far
  // past the window, since what lies beyond it still compares right.
  glm::mat4 a(1.0f);
  a[0][0] = 2.0f / n;
  a[3][0] = -2.0f * float(box.x0) / n - 1.0f;
  a[1][1] = 2.0f / n;
  a[3][1] = -2.0f * float(box.y0) / n - 1.0f;
  a[2][2] = 0.002f;
  a[3][2] = -0.001f;
  lookup_.clip = a * t;
}

void ShadowPass::drawChanges(const std::vector<TexRect>& dirty, TexRect box, int size, FrameStats& stats) {
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glDisable(GL_CULL_FACE);
  glEnable(GL_SCISSOR_TEST);
  // A caster above the window of heights still casts: it is drawn at the window's top.
  if (depthClampAvailable()) glEnable(GL_DEPTH_CLAMP);
  glViewport(0, 0, size, size);
  depth_.use();
  if (!dirty.empty()) {
    glBindFramebuffer(GL_FRAMEBUFFER, still_.fbo);
    for (TexRect r : dirty) drawRect(stillCasters_, r, true, stats);
    stats.shadowStillDrawn = true;
  }
  if (movingCasters_.empty() && movedRects_.empty()) {
    texture_ = still_.texture;
    fullStale_ = true;
  } else {
    // The full map is the still one with the moving casters on top: the still map's changes and the
    // places the moving casters left are copied over, then the moving ones drawn where they are now.
    if (!full_.texture) {
      ensureMap(full_, size);
      fullStale_ = true;
    }
    if (fullStale_) {
      copyRect({0, 0, size, size});
      fullStale_ = false;
    } else {
      for (TexRect r : dirty) copyRect(r);
      for (TexRect r : movedRects_) copyRect(r);
    }
    std::vector<TexRect> now;
    for (const Caster& k : movingCasters_) now.push_back(intersect(k.rect, box));
    mergeRects(now);
    glBindFramebuffer(GL_FRAMEBUFFER, full_.fbo);
    for (TexRect r : now) drawRect(movingCasters_, r, false, stats);
    movedRects_ = std::move(now);
    texture_ = full_.texture;
  }
  if (depthClampAvailable()) glDisable(GL_DEPTH_CLAMP);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

bool ShadowPass::update(const RenderWorld& world, GpuResources& gpu, glm::vec3 lightDir, glm::vec3 camPos,
                        glm::vec3 camFwd, int size, FrameStats& stats) {
  const float radius = size >= 2048 ? 60.0f : 45.0f;
  const float texel = 2 * radius / float(size);
  const bool reset = placeWindow(glm::normalize(lightDir), camPos.y, size, texel);

  // The box around what the camera sees up close, in steps of a few texels.
  const glm::vec4 f = texelSpace_ * glm::vec4(camPos + camFwd * (radius * 0.6f), 1);
  const int step = std::max(4, size / 64);
  const int cx = floorDiv(int(std::floor(f.x)), step) * step, cy = floorDiv(int(std::floor(f.y)), step) * step;
  const TexRect box{cx - size / 2, cy - size / 2, cx + size / 2, cy + size / 2};
  const TexRect old = box_;
  box_ = box;

  // What changed among the still casters since the map was drawn, and the strip the box's step
  // uncovered (it holds another place of the world until drawn): their places need drawing again.
  std::vector<TexRect> dirty;
  collect(world, gpu, texel, box, old, reset, dirty);
  if (!reset) addUncovered(box, old, dirty);
  for (TexRect& r : dirty) r = intersect(r, box);
  mergeRects(dirty);
  long dirtyArea = 0;
  for (TexRect r : dirty) dirtyArea += area(r);
  if (reset || dirtyArea * 2 > area(box)) dirty.assign(1, box);
  setLookup(box, size);

  if (dirty.empty() && movingCasters_.empty() && movedRects_.empty()) {
    texture_ = still_.texture;
    return false;
  }
  drawChanges(dirty, box, size, stats);
  valid_ = true;
  return true;
}

}  // namespace engine
