#include "engine/render/ShadowPass.h"

#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/GlShaders.h"
#include "engine/render/GpuResources.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderMath.h"
#include "engine/render/RenderWorld.h"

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
  if (texture_) glDeleteTextures(1, &texture_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
}

glm::mat4 ShadowPass::fit(glm::vec3 lightDir, glm::vec3 camPos, glm::vec3 camFwd, int mapSize) {
  // A box around what the camera sees up close, snapped to whole texels so edges do not crawl.
  float radius = mapSize >= 2048 ? 60.0f : 45.0f;
  glm::vec3 focus = camPos + camFwd * (radius * 0.6f);
  glm::vec3 up = std::abs(lightDir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::mat4 lv = glm::lookAt(glm::vec3(0), lightDir, up);
  float texel = 2 * radius / float(mapSize);
  glm::vec3 f = glm::vec3(lv * glm::vec4(focus, 1));
  f.x = std::floor(f.x / texel) * texel;
  f.y = std::floor(f.y / texel) * texel;
  glm::mat4 lp = glm::ortho(f.x - radius, f.x + radius, f.y - radius, f.y + radius, -f.z - 200.0f, -f.z + 200.0f);
  return lp * lv;
}

bool ShadowPass::update(const RenderWorld& world, GpuResources& gpu, const glm::mat4& lightViewProj, int size,
                        FrameStats& stats) {
  // What the map would show: the casters inside the light's box, with their meshes and places.
  casters_.clear();
  Hash64 key;
  key.add(&lightViewProj, sizeof lightViewProj);
  key.add(&size, sizeof size);
  auto planes = rendermath::frustumPlanes(lightViewProj);
  for (RenderComponent* c : world.list(RenderKind::Mesh)) {
    auto* r = static_cast<MeshRenderer*>(c);
    if (!r->enabled || !r->castShadows || !r->mesh || r->mesh->indices.empty()) continue;
    GpuMesh& g = gpu.mesh(r->mesh);
    glm::mat4 model = r->transform().drawMatrix();
    if (!rendermath::sphereVisible(planes, glm::vec3(model * glm::vec4(g.center, 1)),
                                   g.radius * rendermath::maxScale(model)))
      continue;
    Caster k{&g, model, std::uint32_t(r->mesh->indices.size())};
    key.add(&k.gpu, sizeof k.gpu);
    key.add(&g.version, sizeof g.version);
    key.add(&k.model, sizeof k.model);
    key.add(&k.count, sizeof k.count);
    casters_.push_back(k);
  }
  if (valid_ && size == size_ && key.h == drawnKey_) return false;

  if (size != size_) {
    if (!texture_) glGenTextures(1, &texture_);
    if (!fbo_) glGenFramebuffers(1, &fbo_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // 16 bits are ample over the light box's 400 m (6 mm steps, under the polygon offset) and
    // halve the map's memory and the bandwidth of every lookup.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    size_ = size;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, size, size);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glDisable(GL_CULL_FACE);
  depth_.use();
  depth_.set("uLightViewProj", lightViewProj);
  for (const Caster& k : casters_) {
    depth_.set("uModel", k.model);
    glBindVertexArray(static_cast<const GpuMesh*>(k.gpu)->vao);
    glDrawElements(GL_TRIANGLES, GLsizei(k.count), GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += long(k.count / 3);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  valid_ = true;
  drawnKey_ = key.h;
  return true;
}

}  // namespace engine
