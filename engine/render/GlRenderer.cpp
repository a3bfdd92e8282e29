#include "engine/render/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/GlShaders.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {
namespace {

struct Plane {
  glm::vec3 n;
  float d;
};

std::array<Plane, 6> frustumPlanes(const glm::mat4& m) {
  std::array<Plane, 6> p;
  glm::mat4 t = glm::transpose(m);
  glm::vec4 rows[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (int i = 0; i < 6; ++i) {
    float len = glm::length(glm::vec3(rows[i]));
    p[std::size_t(i)] = {glm::vec3(rows[i]) / len, rows[i].w / len};
  }
  return p;
}

bool sphereVisible(const std::array<Plane, 6>& planes, glm::vec3 c, float r) {
  for (auto& p : planes)
    if (glm::dot(p.n, c) + p.d < -r) return false;
  return true;
}


}  // namespace

GlRenderer::GlRenderer(Runtime& rt, const std::filesystem::path& glyphCacheDir)
    : GlRenderer(rt, std::make_unique<UiPainter>(glyphCacheDir)) {}

GlRenderer::GlRenderer(Runtime& rt, std::unique_ptr<UiPainter> painter) : rt_(rt), painter_(std::move(painter)) {
  world_ = rt.service<RenderWorld>();
  if (!world_) {
    auto w = std::make_shared<RenderWorld>();
    rt.setService(w);
    world_ = w.get();
  }
  world_->adoptExisting(rt);
  if (!rt.service<RenderSettings>()) rt.setService(std::make_shared<RenderSettings>());

  ok_ = lit_.build("lit", shaders::kLitVertex, shaders::kLitFragment) &&
        depth_.build("depth", shaders::kDepthVertex, shaders::kDepthFragment) &&
        sky_.build("sky", shaders::kSkyVertex, shaders::kSkyFragment) &&
        ui_.build("ui", shaders::kUiVertex, shaders::kUiFragment);
  glGenVertexArrays(1, &emptyVao_);
  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiVbo_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, position));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, uv));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), (void*)offsetof(UiVertex, color));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, shape));
  glBindVertexArray(0);
  glGenTextures(1, &atlasTex_);
  if (!ok_) logError("render: the renderer could not build its shaders; nothing will be drawn");
}

GlRenderer::~GlRenderer() {
  for (auto& [k, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [k, t] : textures_) glDeleteTextures(1, &t);
  releaseTarget(scene_);
  releaseTarget(resolve_);
  releaseTarget(capture_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  glDeleteTextures(1, &atlasTex_);
  glDeleteBuffers(1, &uiVbo_);
  glDeleteVertexArrays(1, &uiVao_);
  glDeleteVertexArrays(1, &emptyVao_);
}

GlRenderer::GpuMesh* GlRenderer::gpuMesh(const MeshRef& mesh) {
  auto it = meshes_.find(mesh.get());
  if (it != meshes_.end()) {
    if (!it->second.source.expired() && it->second.version == mesh->version) return &it->second;
    // Same address, new mesh (or edited): rebuild.
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    meshes_.erase(it);
  }
  GpuMesh g;
  g.source = mesh;
  g.version = mesh->version;
  std::vector<float> data;
  data.reserve(mesh->positions.size() * 8);
  for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
    glm::vec3 p = mesh->positions[i];
    glm::vec3 n = i < mesh->normals.size() ? mesh->normals[i] : glm::vec3(0, 1, 0);
    glm::vec2 t = i < mesh->uvs.size() ? mesh->uvs[i] : glm::vec2(0);
    data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
  }
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ibo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh->indices.size() * 4), mesh->indices.data(), GL_STATIC_DRAW);
  for (int a = 0; a < 3; ++a) glEnableVertexAttribArray(GLuint(a));
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, (void*)0);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, (void*)12);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, (void*)24);
  glBindVertexArray(0);
  glm::vec3 lo = mesh->boundsMin(), hi = mesh->boundsMax();
  g.center = (lo + hi) * 0.5f;
  g.radius = glm::length(hi - lo) * 0.5f;
  return &(meshes_[mesh.get()] = g);
}

GLuint GlRenderer::texture(const std::string& name) {
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  TextureImage img;
  GLuint id = 0;
  if (makeProceduralTexture(name, img)) {
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // No anisotropic filtering: software rasterisers crawl with it.
  } else {
    logWarn("render: no procedural texture named \"", name, "\"; drawing the colour only");
  }
  textures_[name] = id;
  return id;
}

void GlRenderer::releaseTarget(Target& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  if (t.color) glDeleteRenderbuffers(1, &t.color);
  if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  t = {};
}

void GlRenderer::ensureTarget(Target& t, glm::ivec2 size, int samples, bool depth) {
  if (t.fbo && t.size == size && t.samples == samples && (t.depth != 0) == depth) return;
  releaseTarget(t);
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  samples = std::min(samples, int(maxSamples));
  t.size = size;
  t.samples = samples;
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glGenRenderbuffers(1, &t.color);
  glBindRenderbuffer(GL_RENDERBUFFER, t.color);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
  if (depth) {
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    logError("render: offscreen target ", size.x, "x", size.y, " (", samples, " samples) is incomplete");
}

void GlRenderer::render(Runtime& rt) {
  if (auto* in = rt.service<Input>(); in && in->keyDown("F3")) overlay = !overlay;
  double now = rt.time().unscaledTime;
  float ms = rt.time().unscaledDeltaTime * 1000.0f;
  stats_.frameMs = lastTime_ < 0 ? ms : stats_.frameMs + (ms - stats_.frameMs) * 0.1f;
  lastTime_ = now;
  auto* quality = rt.service<QualitySettings>();
  float density = qualityPreset(quality ? quality->level() : 3).effectDensity;
  float dt = rt.time().deltaTime;
  for (RenderComponent* c : world_->list(RenderKind::Particles)) static_cast<ParticleEffect*>(c)->simulate(dt, density);
  if (!drawEveryFrame || !ok_) return;
  glm::ivec2 size = drawableSize ? drawableSize() : glm::ivec2(1280, 720);
  if (size.x <= 0 || size.y <= 0) return;  // minimised
  drawFrame(rt, 0, size);
  if (present) present();
}

void GlRenderer::sceneUnloading(Runtime& rt) {
  if (auto* s = rt.service<RenderSettings>()) *s = RenderSettings{};
  // Meshes of the old scene: drop GPU copies whose mesh is gone.
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

void GlRenderer::drawFrame(Runtime& rt, GLuint fbo, glm::ivec2 size) {
  stats_.drawCalls = 0;
  stats_.triangles = 0;
  auto* quality = rt.service<QualitySettings>();
  QualityPreset q = qualityPreset(quality ? quality->level() : 3);

  LightInfo light;
  float best = -1;
  for (RenderComponent* c : world_->list(RenderKind::Light)) {
    auto* l = static_cast<DirectionalLight*>(c);
    if (!l->enabled || l->intensity <= best) continue;
    best = l->intensity;
    light.dir = glm::normalize(l->transform().rotation() * glm::vec3(0, 0, 1));
    light.color = l->color * l->intensity;
    light.shadows = l->shadows;
  }
  if (best < 0) light.color = glm::vec3(0);

  std::vector<Camera*> cams;
  for (RenderComponent* c : world_->list(RenderKind::Camera))
    if (static_cast<Camera*>(c)->enabled) cams.push_back(static_cast<Camera*>(c));
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) {
    return a->depth != b->depth ? a->depth < b->depth : a->creationOrder() < b->creationOrder();
  });

  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  if (cams.empty()) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, size.x, size.y);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glm::ivec2 s3{std::max(1, int(std::lround(size.x * q.resolutionScale))),
                  std::max(1, int(std::lround(size.y * q.resolutionScale)))};
    ensureTarget(scene_, s3, q.msaaSamples, true);
    glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (Camera* cam : cams) drawWorld(rt, *cam, s3, q, light);
    GLuint from = scene_.fbo;
    if (scene_.samples > 0 && s3 != size) {
      ensureTarget(resolve_, s3, 0, false);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_.fbo);
      glBlitFramebuffer(0, 0, s3.x, s3.y, 0, 0, s3.x, s3.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      from = resolve_.fbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glBlitFramebuffer(0, 0, s3.x, s3.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT,
                      s3 == size ? GL_NEAREST : GL_LINEAR);
  }
  drawUi(rt, fbo, size);
}

void GlRenderer::drawShadowMap(const glm::mat4& lightViewProj, int size) {
  if (shadowSize_ != size) {
    if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    shadowSize_ = size;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, size, size);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glDisable(GL_CULL_FACE);
  depth_.use();
  depth_.set("uLightViewProj", lightViewProj);
  auto planes = frustumPlanes(lightViewProj);
  for (RenderComponent* c : world_->list(RenderKind::Mesh)) {
    auto* r = static_cast<MeshRenderer*>(c);
    if (!r->enabled || !r->castShadows || !r->mesh || r->mesh->indices.empty()) continue;
    GpuMesh* g = gpuMesh(r->mesh);
    glm::mat4 model = r->transform().worldMatrix();
    float sc = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
    if (!sphereVisible(planes, glm::vec3(model * glm::vec4(g->center, 1)), g->radius * sc)) continue;
    depth_.set("uModel", model);
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, GLsizei(r->mesh->indices.size()), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stats_.triangles += long(r->mesh->indices.size() / 3);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderer::drawWorld(Runtime& rt, const Camera& cam, glm::ivec2 size, const QualityPreset& q,
                           const LightInfo& light) {
  auto* settings = rt.service<RenderSettings>();
  RenderSettings defaults;
  const RenderSettings& rs = settings ? *settings : defaults;
  float aspect = float(size.x) / float(size.y);
  glm::mat4 view = cam.view(), proj = cam.projection(aspect), viewProj = proj * view;
  glm::vec3 camPos = cam.transform().position();
  glm::vec3 camFwd = cam.transform().rotation() * glm::vec3(0, 0, 1);

  bool shadows = q.shadowMapSize > 0 && light.shadows && glm::length(light.color) > 0;
  glm::mat4 lightVP(1.0f);
  if (shadows) {
    // A box around what the camera sees up close, snapped to whole texels so edges do not crawl.
    float radius = q.shadowMapSize >= 2048 ? 60.0f : 45.0f;
    glm::vec3 focus = camPos + camFwd * (radius * 0.6f);
    glm::vec3 up = std::abs(light.dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 lv = glm::lookAt(glm::vec3(0), light.dir, up);
    float texel = 2 * radius / float(q.shadowMapSize);
    glm::vec3 f = glm::vec3(lv * glm::vec4(focus, 1));
    f.x = std::floor(f.x / texel) * texel;
    f.y = std::floor(f.y / texel) * texel;
    glm::mat4 lp = glm::ortho(f.x - radius, f.x + radius, f.y - radius, f.y + radius, -f.z - 200.0f, -f.z + 200.0f);
    lightVP = lp * lv;
    drawShadowMap(lightVP, q.shadowMapSize);
  }

  glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
  glViewport(0, 0, size.x, size.y);
  const SkyPreset& sky = rs.currentSky();
  if (cam.clear == CameraClear::SolidColor) {
    glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  if (cam.clear == CameraClear::Sky) {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    sky_.use();
    sky_.set("uInvViewProj", glm::inverse(viewProj));
    sky_.set("uZenith", sky.zenith);
    sky_.set("uHorizon", sky.horizon);
    sky_.set("uGround", sky.ground);
    sky_.set("uSunDir", -light.dir);
    sky_.set("uSunColor", sky.sunColor);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  lit_.use();
  lit_.set("uViewProj", viewProj);
  lit_.set("uLightViewProj", lightVP);
  lit_.set("uLightDir", light.dir);
  lit_.set("uLightColor", light.color);
  glm::vec3 amb = rs.ambientColor * rs.ambientIntensity;
  lit_.set("uSkyColor", amb * 1.15f);
  lit_.set("uGroundColor", glm::mix(amb, sky.ground * rs.ambientIntensity, 0.5f) * 0.7f);
  lit_.set("uCamPos", camPos);
  lit_.set("uFogColor", rs.fogColor);
  lit_.set("uFog", glm::vec3(rs.fogStart, rs.fogEnd, rs.fog ? 1.0f : 0.0f));
  lit_.set("uShadowOn", shadows ? 1.0f : 0.0f);
  lit_.set("uShadowSoft", q.softShadows ? 1.0f : 0.0f);
  lit_.set("uShadowTexel", shadows ? 1.0f / float(q.shadowMapSize) : 0.0f);
  lit_.set("uTex", 0);
  lit_.set("uShadow", 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? shadowTex_ : 0);
  glActiveTexture(GL_TEXTURE0);

  struct Deferred {
    MeshRenderer* r;
    glm::mat4 model;
    std::size_t sub;
    float dist;
  };
  std::vector<Deferred> blended;
  auto planes = frustumPlanes(viewProj);
  auto drawSub = [&](MeshRenderer& r, GpuMesh& g, std::size_t i) {
    const Material& m = r.materials[std::min(i, r.materials.size() - 1)];
    SubMesh sm = r.mesh->subMesh(i);
    if (sm.indexCount == 0) return;
    lit_.set("uColor", m.color);
    lit_.set("uAlpha", m.alpha);
    lit_.set("uEmission", m.emission);
    lit_.set("uUvTransform", glm::vec4(m.textureScale, m.textureOffset));
    GLuint tex = m.texture.empty() ? 0 : texture(m.texture);
    lit_.set("uUseTex", tex ? 1.0f : 0.0f);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, GLsizei(sm.indexCount), GL_UNSIGNED_INT, (void*)(std::uintptr_t(sm.firstIndex) * 4));
    ++stats_.drawCalls;
    stats_.triangles += sm.indexCount / 3;
  };
  auto setModel = [&](const glm::mat4& model) {
    lit_.set("uModel", model);
    lit_.set("uNormalMat", glm::inverseTranspose(glm::mat3(model)));
  };
  for (RenderComponent* c : world_->list(RenderKind::Mesh)) {
    auto* r = static_cast<MeshRenderer*>(c);
    if (!r->enabled || !r->mesh || r->mesh->indices.empty() || r->materials.empty()) continue;
    GpuMesh* g = gpuMesh(r->mesh);
    glm::mat4 model = r->transform().worldMatrix();
    glm::vec3 center = glm::vec3(model * glm::vec4(g->center, 1));
    float sc = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
    if (!sphereVisible(planes, center, g->radius * sc)) continue;
    bool modelSet = false;
    for (std::size_t i = 0; i < r->mesh->subMeshCount(); ++i) {
      const Material& m = r->materials[std::min(i, r->materials.size() - 1)];
      if (m.alpha < 0.999f) {
        if (m.alpha > 0.001f) blended.push_back({r, model, i, glm::length(center - camPos)});
        continue;
      }
      if (!modelSet) {
        setModel(model);
        modelSet = true;
      }
      drawSub(*r, *g, i);
    }
  }
  if (!blended.empty()) {
    std::sort(blended.begin(), blended.end(), [](auto& a, auto& b) { return a.dist > b.dist; });
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (auto& d : blended) {
      setModel(d.model);
      drawSub(*d.r, *gpuMesh(d.r->mesh), d.sub);
    }
    glDepthMask(GL_TRUE);
  }
  glDisable(GL_CULL_FACE);
  drawEffects(rt, viewProj, view, q.effectDensity);
}

void GlRenderer::drawEffects(Runtime&, const glm::mat4& viewProj, const glm::mat4& view, float) {
  const auto& sprites = world_->list(RenderKind::Sprite);
  const auto& effects = world_->list(RenderKind::Particles);
  if (sprites.empty() && effects.empty()) return;
  glm::vec3 camRight{view[0][0], view[1][0], view[2][0]}, camUp{view[0][1], view[1][1], view[2][1]};
  std::vector<UiVertex> blend, add;
  auto quad = std::function<void(std::vector<UiVertex>&, glm::vec3, glm::vec3, glm::vec3, const SpriteInfo*, glm::vec4)>(
      [&](std::vector<UiVertex>& out, glm::vec3 c, glm::vec3 right, glm::vec3 up, const SpriteInfo* s, glm::vec4 col) {
        glm::vec2 u0 = s ? s->region.uvMin : painter_->atlas().whiteUv(), u1 = s ? s->region.uvMax : u0;
        float mode = s && s->distanceField ? 1.0f : 0.0f;
        std::uint8_t b[4];
        for (int k = 0; k < 4; ++k) b[k] = std::uint8_t(std::clamp(col[k], 0.0f, 1.0f) * 255.0f + 0.5f);
        glm::vec3 p[4] = {c - right - up, c + right - up, c + right + up, c - right + up};
        glm::vec2 t[4] = {{u0.x, u1.y}, {u1.x, u1.y}, {u1.x, u0.y}, {u0.x, u0.y}};
        for (int k : {0, 1, 2, 0, 2, 3}) {
          UiVertex v{p[k], t[k], {b[0], b[1], b[2], b[3]}, glm::vec4(mode, 0, 0, 0)};
          out.push_back(v);
        }
      });
  for (RenderComponent* c : sprites) {
    auto* s = static_cast<SpriteRenderer*>(c);
    if (!s->enabled || s->color.a <= 0.001f) continue;
    const Transform& t = s->transform();
    glm::vec3 scale = t.localScale;
    glm::vec3 right = (s->billboard ? camRight : t.rotation() * glm::vec3(-1, 0, 0)) * (s->size.x * 0.5f * scale.x);
    glm::vec3 up = (s->billboard ? camUp : t.rotation() * glm::vec3(0, 1, 0)) * (s->size.y * 0.5f * scale.y);
    quad(s->additive ? add : blend, t.position(), right, up, painter_->sprites().find(s->sprite), s->color);
  }
  const SpriteInfo* glow = painter_->sprites().find("glow");
  for (RenderComponent* c : effects) {
    auto* e = static_cast<ParticleEffect*>(c);
    for (auto& p : e->particles()) {
      float k = std::clamp(p.age / std::max(e->lifetime, 1e-3f), 0.0f, 1.0f);
      float size = e->startSize + (e->endSize - e->startSize) * k;
      quad(add, p.position, camRight * size, camUp * size, glow, glm::mix(e->startColor, e->endColor, k));
    }
  }
  ui_.use();
  ui_.set("uProj", viewProj);
  ui_.set("uAtlas", 0);
  ui_.set("uEdge", UiAtlas::kSdfEdge);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlasTex_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  for (auto* list : {&blend, &add}) {
    if (list->empty()) continue;
    if (list == &add) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list->size() * sizeof(UiVertex)), list->data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(list->size()));
    ++stats_.drawCalls;
    stats_.triangles += long(list->size() / 3);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void GlRenderer::flushUi(const std::vector<UiVertex>& verts, const std::vector<UiBatch>& batches,
                         const glm::mat4& proj, glm::ivec2 size) {
  if (verts.empty()) return;
  if (atlasVersion_ != painter_->atlas().version()) {
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, UiAtlas::kWidth, UiAtlas::kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 painter_->atlas().pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    atlasVersion_ = painter_->atlas().version();
  }
  ui_.use();
  ui_.set("uProj", proj);
  ui_.set("uAtlas", 0);
  ui_.set("uEdge", UiAtlas::kSdfEdge);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlasTex_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(UiVertex)), verts.data(), GL_STREAM_DRAW);
  for (const UiBatch& b : batches) {
    if (!b.count) continue;
    if (b.scissor) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(int(std::floor(b.clip.x)), int(std::floor(b.clip.y)), int(std::ceil(b.clip.w)), int(std::ceil(b.clip.h)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
    ++stats_.drawCalls;
    stats_.triangles += long(b.count / 3);
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  (void)size;
}

void GlRenderer::drawUi(Runtime& rt, GLuint fbo, glm::ivec2 size) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, size.x, size.y);
  painter_->begin(glm::vec2(size));
  painter_->paintAll(*world_, rt.time().unscaledTime);
  stats_.uiGraphics = painter_->graphicsDrawn();
  if (overlay) drawOverlay(rt, size);
  glm::mat4 proj = glm::ortho(0.0f, float(size.x), 0.0f, float(size.y), -1.0f, 1.0f);
  flushUi(painter_->vertices(), painter_->batches(), proj, size);
}

void GlRenderer::drawOverlay(Runtime& rt, glm::ivec2 size) {
  float k = std::max(0.75f, float(size.y) / 720.0f);
  float line = 22 * k;
  char buf[4][128];
  std::snprintf(buf[0], sizeof buf[0], "frame %.2f ms (%.0f fps)", stats_.frameMs,
                stats_.frameMs > 0 ? 1000.0f / stats_.frameMs : 0.0f);
  std::snprintf(buf[1], sizeof buf[1], "draw calls %d", stats_.drawCalls);
  std::snprintf(buf[2], sizeof buf[2], "triangles %ld", stats_.triangles);
  std::snprintf(buf[3], sizeof buf[3], "scene %s", rt.activeSceneName().c_str());
  Rect panel{8 * k, float(size.y) - 8 * k - line * 4 - 12 * k, 300 * k, line * 4 + 12 * k};
  painter_->fillRect(panel, {0, 0, 0, 0.6f}, 6 * k);
  for (int i = 0; i < 4; ++i)
    painter_->drawText(buf[i], {panel.x + 10 * k, panel.y + panel.h - 6 * k - line * float(i + 1), panel.w, line},
                      16 * k, {0.85f, 1.0f, 0.6f, 1.0f}, TextAlign::Left, false, false);
}

bool GlRenderer::renderToImage(Runtime& rt, glm::ivec2 size, std::vector<std::uint8_t>& rgba) {
  // GL has no zero-sized framebuffer: an empty picture is no picture.
  if (!ok_ || size.x <= 0 || size.y <= 0) return false;
  ensureTarget(capture_, size, 0, false);
  drawFrame(rt, capture_.fbo, size);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, capture_.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<std::uint8_t> raw(std::size_t(size.x) * std::size_t(size.y) * 4);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  rgba.resize(raw.size());
  std::size_t row = std::size_t(size.x) * 4;
  // GL reads bottom row first; images go top row first.
  for (int y = 0; y < size.y; ++y)
    std::copy_n(&raw[std::size_t(size.y - 1 - y) * row], row, &rgba[std::size_t(y) * row]);
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return glGetError() == GL_NO_ERROR;
}

bool GlRenderer::writePng(const std::string& path, glm::ivec2 size, const std::vector<std::uint8_t>& rgba) {
  if (!stbi_write_png(path.c_str(), size.x, size.y, 4, rgba.data(), size.x * 4)) {
    logError("screenshot: cannot write \"", path, "\"");
    return false;
  }
  return true;
}

}  // namespace engine
