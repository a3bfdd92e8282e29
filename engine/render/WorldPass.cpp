#include "engine/render/private/WorldPass.h"

#include <algorithm>
#include <string>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/GlShaders.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderMath.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/private/GlRenderer.h"
#include "engine/render/private/GpuResources.h"
#include "engine/world/RenderWorld.h"

namespace engine {

WorldPass::WorldPass() {
  // The plainest variant proves the text compiles here; the others follow when first drawn.
  ok_ = lit(0, false, false, false) && sky_.build("sky", shaders::kSkyVertex, shaders::kSkyFragment);
  glGenVertexArrays(1, &emptyVao_);
}

WorldPass::~WorldPass() {
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

GlProgram* WorldPass::lit(int shadows, bool fog, bool textured, bool detail) {
  GlProgram& p = lit_[shadows * 8 + (fog ? 4 : 0) + (textured ? 2 : 0) + (detail ? 1 : 0)];
  if (!p.built()) {
    std::string defines = "#define SHADOWS " + std::to_string(shadows) + "\n#define FOG " + (fog ? "1" : "0") +
                          "\n#define TEXTURED " + (textured ? "1" : "0") + "\n#define DETAIL " + (detail ? "1" : "0") +
                          "\n";
    if (!p.build("lit", shaders::kLitVertex, shaders::kLitFragment, defines)) return nullptr;
  }
  return &p;
}

void WorldPass::setFrameUniforms(GlProgram& p) {
  p.use();
  p.set("uViewProj", frame_.viewProj);
  p.set("uShadowMatrix", frame_.shadowMatrix);
  p.set("uShadowBox", frame_.shadowBox);
  p.set("uLightDir", frame_.lightDir);
  p.set("uLightColor", frame_.lightColor);
  p.set("uSkyColor", frame_.sky);
  p.set("uGroundColor", frame_.ground);
  p.set("uCamPos", frame_.camPos);
  p.set("uCamForward", frame_.camForward);
  p.set("uRimColor", frame_.rimColor);
  p.set("uFogColor", frame_.fogColor);
  p.set("uFog", frame_.fog);
  p.set("uShadowTexel", frame_.shadowTexel);
  p.set("uTex", 0);
  p.set("uShadow", 1);
}

void WorldPass::drawSky(const ViewInfo& view, const RenderSettings& look, const LightInfo& light, FrameStats& stats) {
  const SkyPreset& sky = look.currentSky();
  // At the far plane under the depth test: only the pixels no mesh covered pay for the sky.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  sky_.use();
  sky_.set("uInvViewProj", glm::inverse(view.viewProj));
  sky_.set("uZenith", sky.zenith);
  // The sky meets the fog at the horizon, so the fogged far ground and the sky show no line between them.
  sky_.set("uHorizon", look.fog ? look.fogColor : sky.horizon);
  sky_.set("uGround", sky.ground);
  sky_.set("uSunDir", -light.dir);
  sky_.set("uSunColor", sky.sunColor);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
  glDepthMask(GL_TRUE);
}

void WorldPass::drawItem(const Item& it, GpuResources& gpu, bool setModel, FrameStats& stats) {
  MeshRenderer& r = *it.r;
  const Material& m = r.materials[std::min(it.sub, r.materials.size() - 1)];
  GLuint tex = m.texture.empty() ? 0 : gpu.texture(m.texture);
  GlProgram* p = program(it.shadowed ? shadowTaps_ : 0, it.fogged, tex != 0, it.detail);
  if (!p) return;
  if (p != current_) {
    p->use();
    current_ = p;
    setModel = true;
  }
  if (setModel) {
    p->set("uModel", it.model);
    p->set("uNormalMat", glm::inverseTranspose(glm::mat3(it.model)));
  }
  SubMesh sm = r.mesh->subMesh(it.sub);
  p->set("uColor", m.color);
  p->set("uAlpha", m.alpha);
  p->set("uEmission", m.emission);
  if (tex) {
    p->set("uUvTransform", glm::vec4(m.textureScale, m.textureOffset));
    glBindTexture(GL_TEXTURE_2D, tex);
  }
  glBindVertexArray(it.g->vao);
  glDrawElements(GL_TRIANGLES, GLsizei(sm.indexCount), GL_UNSIGNED_INT, (void*)(std::uintptr_t(sm.firstIndex) * 4));
  ++stats.drawCalls;
  stats.triangles += sm.indexCount / 3;
}

GlProgram* WorldPass::program(int shadows, bool fogged, bool textured, bool detail) {
  GlProgram* p = lit(shadows, fogged, textured, detail);
  if (!p) return nullptr;
  // A variant's frame uniforms are set the first time this frame draws with it.
  std::size_t i = std::size_t(p - lit_);
  if (framed_[i] != frameCount_) {
    setFrameUniforms(*p);
    framed_[i] = frameCount_;
    current_ = nullptr;  // made current here: the draw still sets its model
  }
  return p;
}

// What is in view, opaque and see-through apart.
void WorldPass::collect(const RenderWorld& world, GpuResources& gpu, const ViewInfo& view, const RenderSettings& look,
                        bool shadows, const ShadowPass::Lookup& shadow) {
  opaque_.clear();
  fog_ = look.fog;
  const float fogStart = look.fogStart;
  blended_.clear();
  auto planes = rendermath::frustumPlanes(view.viewProj);
  auto lightPlanes = rendermath::frustumPlanes(shadow.clip);
  for (RenderComponent* c : world.list(RenderKind::Mesh)) {
    auto* r = static_cast<MeshRenderer*>(c);
    if (!r->enabled || !r->mesh || r->mesh->indices.empty() || r->materials.empty()) continue;
    GpuMesh& g = gpu.mesh(r->mesh);
    glm::mat4 model = r->transform().drawMatrix();
    glm::vec3 center = glm::vec3(model * glm::vec4(g.center, 1));
    float radius = g.radius * rendermath::maxScale(model);
    if (!rendermath::sphereVisible(planes, center, radius)) continue;
    float dist = glm::length(center - view.position);
    // Only what the light's box holds can be shaded by the map; the rest takes no shadow tap.
    bool shadowed = shadows && rendermath::sphereVisible(lightPlanes, center, radius);
    // What lies wholly nearer than the fog's start (along the view, never further than straight
    // off) takes none: the road ahead, the cars and the props beside it.
    bool fogged = fog_ && dist + radius > fogStart;
    bool detail = radius <= kDetailRadius && dist - radius <= kDetailDistance;
    for (std::size_t i = 0; i < r->mesh->subMeshCount(); ++i) {
      const Material& m = r->materials[std::min(i, r->materials.size() - 1)];
      if (r->mesh->subMesh(i).indexCount == 0 || m.alpha <= 0.001f) continue;
      // Opaque things go by their far side: the ground and the sea, whose centre may be nearer than
      // the road and the props standing on them, come after those, so the depth test spares their
      // hidden pixels the shading.
      if (m.alpha < 0.999f)
        blended_.push_back({r, &g, model, i, dist, shadowed, fogged, detail});
      else
        opaque_.push_back({r, &g, model, i, dist + radius, shadowed, fogged, detail});
    }
  }
  // Near first, so the depth test rejects hidden pixels before they are shaded; a stable sort
  // keeps one mesh's parts together.
  std::stable_sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) { return a.dist < b.dist; });
  std::stable_sort(blended_.begin(), blended_.end(), [](const Item& a, const Item& b) { return a.dist > b.dist; });
}

void WorldPass::setFrame(const ViewInfo& view, const RenderSettings& look, const QualityPreset& q,
                         const LightInfo& light, const ShadowPass::Lookup& shadow, bool shadows) {
  const SkyPreset& sky = look.currentSky();
  glm::vec3 amb = look.ambientColor * look.ambientIntensity;
  frame_.viewProj = view.viewProj;
  frame_.shadowMatrix = shadow.sample;
  frame_.shadowBox = shadow.box;
  frame_.lightDir = light.dir;
  frame_.lightColor = light.color;
  frame_.sky = amb * 1.15f;
  frame_.ground = glm::mix(amb, sky.ground * look.ambientIntensity, 0.5f) * 0.7f;
  frame_.camPos = view.position;
  frame_.camForward = glm::normalize(view.forward);
  frame_.rimColor = look.rimColor;
  frame_.fogColor = look.fogColor;
  frame_.fog = glm::vec3(look.fogStart, 1.0f / std::max(look.fogEnd - look.fogStart, 0.001f), 0.0f);
  frame_.shadowTexel = shadows ? 1.0f / float(q.shadowMapSize) : 0.0f;
  shadowTaps_ = !shadows ? 0 : (q.softShadows ? 2 : 1);
}

void WorldPass::draw(const RenderWorld& world, GpuResources& gpu, const Camera& cam, const ViewInfo& view,
                     const RenderSettings& look, const QualityPreset& q, const LightInfo& light, GLuint shadowMap,
                     const ShadowPass::Lookup& shadow, FrameStats& stats) {
  if (cam.clear == CameraClear::SolidColor) {
    glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }

  bool shadows = shadowMap != 0;
  collect(world, gpu, view, look, shadows, shadow);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  setFrame(view, look, q, light, shadow, shadows);
  ++frameCount_;
  current_ = nullptr;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowMap);
  glActiveTexture(GL_TEXTURE0);
  const MeshRenderer* last = nullptr;
  for (const Item& it : opaque_) {
    drawItem(it, gpu, it.r != last, stats);
    last = it.r;
  }

  if (cam.clear == CameraClear::Sky) {
    drawSky(view, look, light, stats);
    current_ = nullptr;
  }

  if (!blended_.empty()) {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Item& it : blended_) drawItem(it, gpu, true, stats);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glDisable(GL_CULL_FACE);
}

}  // namespace engine
