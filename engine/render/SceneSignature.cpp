/*
 * Folds the inputs of the 3D picture into one running hash, in a fixed order: target size and
 * preset, look, light, then cameras, meshes and sprites as the registry lists them. Live particles
 * end the work early with 0. A new field that affects the picture must be hashed here too, or a
 * change to it alone would leave the signature equal and the old picture on screen.
 */
#include "engine/render/SceneSignature.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/QualityPresets.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/private/WorldPass.h"
#include "engine/world/RenderWorld.h"

namespace engine {
namespace {

// Each byte is xored in and the result multiplied, so the order of the calls matters as well as
// their values.
struct Hash64 {
  std::uint64_t h = 1469598103934665603ull;
  void bytes(const void* data, std::size_t n) {
    auto p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  // Field by field, never whole structs: padding bytes are not part of the picture.
  void operator()(float v) { bytes(&v, sizeof v); }
  void operator()(int v) { bytes(&v, sizeof v); }
  // Widened to int, so a flag goes through the same path as the other integers.
  void operator()(bool v) { (*this)(int(v)); }
  void operator()(std::uint64_t v) { bytes(&v, sizeof v); }
  // Hashes the address, not what it points to; contents that matter need calls of their own.
  void operator()(const void* p) { bytes(&p, sizeof p); }
  void operator()(glm::vec2 v) { bytes(&v, sizeof v); }
  void operator()(glm::vec3 v) { bytes(&v, sizeof v); }
  void operator()(glm::vec4 v) { bytes(&v, sizeof v); }
  void operator()(const glm::mat4& m) { bytes(&m, sizeof m); }
  void operator()(const std::string& s) {
    (*this)(std::uint64_t(s.size()));
    // The length goes in first so that neighbouring strings cannot run together: "ab", "c" differs
    // from "a", "bc".
    bytes(s.data(), s.size());
  }
};

}  // namespace

std::uint64_t sceneSignature(const RenderWorld& world, const RenderSettings& look, const QualityPreset& q,
                             const LightInfo& light, glm::ivec2 size) {
  // One live particle in any listed effect is enough, even if that effect has stopped emitting.
  for (RenderComponent* c : world.list(RenderKind::Particles))
    if (!static_cast<ParticleEffect*>(c)->particles().empty()) return 0;
  Hash64 h;
  h(size.x);
  h(size.y);
  // effectDensity is left out of the preset's fields: it scales particle emission, and live
  // particles have already returned 0.
  h(q.resolutionScale);
  h(q.shadowMapSize);
  h(q.softShadows);
  h(q.msaaSamples);
  h(q.edgeFilter);
  h(look.skyIndex);
  h(look.ambientColor);
  h(look.ambientIntensity);
  h(look.fog);
  h(look.fogColor);
  h(look.fogStart);
  h(look.fogEnd);
  h(light.dir);
  h(light.color);
  h(light.shadows);
  for (RenderComponent* c : world.list(RenderKind::Camera)) {
    auto* cam = static_cast<Camera*>(c);
    // The address tells apart two cameras with identical settings.
    h(static_cast<const void*>(cam));
    h(cam->enabled);
    h(cam->fieldOfView);
    h(cam->nearClip);
    h(cam->farClip);
    h(cam->depth);
    h(int(cam->clear));
    h(cam->backgroundColor);
    h(cam->transform().worldMatrix());
  }
  for (RenderComponent* c : world.list(RenderKind::Mesh)) {
    auto* r = static_cast<MeshRenderer*>(c);
    h(static_cast<const void*>(r));
    h(r->enabled);
    h(r->castShadows);
    h(static_cast<const void*>(r->mesh.get()));
    // The address alone would miss a mesh changed in place, so its version is hashed too. A
    // renderer without a mesh contributes a null address and 0.
    h(std::uint64_t(r->mesh ? r->mesh->version : 0));
    h(r->transform().drawMatrix());
    for (const Material& m : r->materials) {
      h(m.color);
      h(m.texture);
      h(m.textureOffset);
      h(m.textureScale);
      h(m.alpha);
      h(m.emission);
    }
  }
  for (RenderComponent* c : world.list(RenderKind::Sprite)) {
    auto* s = static_cast<SpriteRenderer*>(c);
    h(static_cast<const void*>(s));
    h(s->enabled);
    h(s->sprite);
    h(s->color);
    h(s->size);
    h(s->billboard);
    h(s->additive);
    h(s->transform().drawMatrix());
  }
  // 0 is kept for "cannot reuse".
  return h.h ? h.h : 1;
}

}  // namespace engine
