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

struct Hash64 {
  std::uint64_t h = 1469598103934665603ull;
  void add(const void* data, std::size_t n) {
    auto p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
};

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
  // 16 bits are ample over the light box's 400 m (6 mm steps, under the polygon offset) and
  // halve the map's memory and the bandwidth of every lookup.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Past the map's edge the border, at the far plane, answers lit: the shader tests no bounds.
  const GLfloat far[4] = {1, 1, 1, 1};
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, far);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.texture, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
}

glm::mat4 ShadowPass::fit(glm::vec3 lightDir, glm::vec3 camPos, glm::vec3 camFwd, int mapSize) {
  // A box around what the camera sees up close. Its centre moves in steps of a sixteenth of the
  // box (whole texels), so the map of the still world holds while the car drives through it.
  float radius = mapSize >= 2048 ? 60.0f : 45.0f;
  glm::vec3 focus = camPos + camFwd * (radius * 0.6f);
  glm::vec3 up = std::abs(lightDir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::mat4 lv = glm::lookAt(glm::vec3(0), lightDir, up);
  float texel = 2 * radius / float(mapSize);
  float step = texel * float(std::max(1, mapSize / 16));
  glm::vec3 f = glm::vec3(lv * glm::vec4(focus, 1));
  f.x = std::floor(f.x / step) * step;
  f.y = std::floor(f.y / step) * step;
  f.z = std::floor(f.z / step) * step;
  glm::mat4 lp = glm::ortho(f.x - radius, f.x + radius, f.y - radius, f.y + radius, -f.z - 200.0f, -f.z + 200.0f);
  return lp * lv;
}

void ShadowPass::draw(const std::vector<Caster>& casters, const glm::mat4& lightViewProj, FrameStats& stats) {
  depth_.use();
  depth_.set("uLightViewProj", lightViewProj);
  for (const Caster& k : casters) {
    depth_.set("uModel", k.model);
    glBindVertexArray(static_cast<const GpuMesh*>(k.gpu)->vao);
    glDrawElements(GL_TRIANGLES, GLsizei(k.count), GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += long(k.count / 3);
  }
}

bool ShadowPass::update(const RenderWorld& world, GpuResources& gpu, const glm::mat4& lightViewProj, int size,
                        FrameStats& stats) {
  // What the map would show: the casters inside the light's box, with their meshes and places,
  // the still ones apart from the moving ones.
  stillCasters_.clear();
  movingCasters_.clear();
  seenNext_.clear();
  Hash64 stillKey, movingKey;
  stillKey.add(&lightViewProj, sizeof lightViewProj);
  stillKey.add(&size, sizeof size);
  auto planes = rendermath::frustumPlanes(lightViewProj);
  for (RenderComponent* c : world.list(RenderKind::Mesh)) {
    auto* r = static_cast<MeshRenderer*>(c);
    if (!r->enabled || !r->castShadows || !r->mesh || r->mesh->indices.empty()) continue;
    GpuMesh& g = gpu.mesh(r->mesh);
    glm::mat4 model = r->transform().drawMatrix();
    if (!rendermath::sphereVisible(planes, glm::vec3(model * glm::vec4(g.center, 1)),
                                   g.radius * rendermath::maxScale(model)))
      continue;
    // New casters (a scene just built) count as still: most of a level never moves.
    Seen seen{model, kStillFrames};
    if (auto it = seen_.find(r); it != seen_.end())
      seen.stillFrames = it->second.model == model ? std::min(it->second.stillFrames + 1, kStillFrames) : 0;
    seenNext_[r] = seen;
    Caster k{&g, model, std::uint32_t(r->mesh->indices.size())};
    Hash64& key = seen.stillFrames >= kStillFrames ? stillKey : movingKey;
    key.add(&k.gpu, sizeof k.gpu);
    key.add(&g.version, sizeof g.version);
    key.add(&k.model, sizeof k.model);
    key.add(&k.count, sizeof k.count);
    (seen.stillFrames >= kStillFrames ? stillCasters_ : movingCasters_).push_back(k);
  }
  seen_.swap(seenNext_);
  std::uint64_t fullKey = stillKey.h * 1099511628211ull ^ movingKey.h;
  if (valid_ && size == size_ && fullKey == drawnKey_) return false;

  if (size != size_) {
    ensureMap(still_, size);
    releaseMap(full_);
    size_ = size;
    stillValid_ = false;
  }
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glDisable(GL_CULL_FACE);
  glViewport(0, 0, size, size);
  if (!stillValid_ || stillKey.h != stillKey_) {
    glBindFramebuffer(GL_FRAMEBUFFER, still_.fbo);
    glClear(GL_DEPTH_BUFFER_BIT);
    draw(stillCasters_, lightViewProj, stats);
    stillValid_ = true;
    stillKey_ = stillKey.h;
    stats.shadowStillDrawn = true;
  }
  if (movingCasters_.empty()) {
    texture_ = still_.texture;
  } else {
    // The still world's depth copied under the moving casters: a copy of the map costs far less
    // than drawing the level into it again.
    if (!full_.texture) ensureMap(full_, size);
    // A straight copy of the texels where the driver has one: a depth blit is a drawn pass.
    static const bool copyImage =
        epoxy_gl_version() >= (epoxy_is_desktop_gl() ? 43 : 32) || epoxy_has_gl_extension("GL_ARB_copy_image");
    if (copyImage) {
      glCopyImageSubData(still_.texture, GL_TEXTURE_2D, 0, 0, 0, 0, full_.texture, GL_TEXTURE_2D, 0, 0, 0, 0, size,
                         size, 1);
    } else {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, still_.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, full_.fbo);
      glBlitFramebuffer(0, 0, size, size, 0, 0, size, size, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, full_.fbo);
    draw(movingCasters_, lightViewProj, stats);
    texture_ = full_.texture;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  valid_ = true;
  drawnKey_ = fullKey;
  return true;
}

}  // namespace engine
