// One camera's view of the world into the bound 3D target: lit opaque meshes
// front to back, then the gradient sky behind them (only where nothing was
// drawn), then see-through materials back to front. Owned by GlRenderer; the
// shadow map, sprites, particles and the UI are other passes.
#pragma once
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/render/QualityPresets.h"
#include "engine/render/private/GlProgram.h"
#include "engine/render/private/ShadowPass.h"

namespace engine {

class Camera;
class GpuResources;
class MeshRenderer;
class RenderSettings;
class RenderWorld;
struct FrameStats;
struct GpuMesh;

struct LightInfo {
  glm::vec3 dir{0.3f, -1.0f, 0.4f};
  glm::vec3 color{1.0f};
  bool shadows = false;
};

struct ViewInfo {
  glm::mat4 view{1.0f}, proj{1.0f}, viewProj{1.0f};
  glm::vec3 position{0.0f}, forward{0, 0, 1};
};

class WorldPass {
 public:
  WorldPass();
  WorldPass(const WorldPass&) = delete;
  WorldPass& operator=(const WorldPass&) = delete;
  ~WorldPass();
  bool ok() const { return ok_; }
  // `shadowMap` 0: no shadows this frame.
  void draw(const RenderWorld& world, GpuResources& gpu, const Camera& cam, const ViewInfo& view,
            const RenderSettings& look, const QualityPreset& q, const LightInfo& light, GLuint shadowMap,
            const ShadowPass::Lookup& shadow, FrameStats& stats);

 private:
  struct Item {
    MeshRenderer* r;
    GpuMesh* g;
    glm::mat4 model;
    std::size_t sub;
    float dist;
    bool shadowed;  // inside the light's box
    bool fogged;    // reaches past the fog's start
    bool detail;    // small and near: the light per pixel
  };
  // Small things this near are lit per pixel (the cars, the props beside the road).
  static constexpr float kDetailRadius = 6.0f, kDetailDistance = 40.0f;
  void drawSky(const ViewInfo& view, const RenderSettings& look, const LightInfo& light, FrameStats& stats);
  void drawItem(const Item& it, GpuResources& gpu, bool setModel, FrameStats& stats);
  // draw()'s steps: what is in view sorted into the two lists, then the frame's shared values.
  void collect(const RenderWorld& world, GpuResources& gpu, const ViewInfo& view, const RenderSettings& look,
               bool shadows, const ShadowPass::Lookup& shadow);
  void setFrame(const ViewInfo& view, const RenderSettings& look, const QualityPreset& q, const LightInfo& light,
                const ShadowPass::Lookup& shadow, bool shadows);
  // The lit variant for this frame's shadows and fog, with or without a texture: built on first
  // use, so start-up compiles only what the first picture needs.
  GlProgram* lit(int shadows, bool fog, bool textured, bool detail);
  // This frame's variant, its frame uniforms set.
  GlProgram* program(int shadows, bool fogged, bool textured, bool detail);
  void setFrameUniforms(GlProgram& p);

  GlProgram lit_[24], sky_;
  unsigned framed_[24] = {};
  unsigned frameCount_ = 0;
  int shadowTaps_ = 0;
  bool fog_ = false;
  GlProgram* current_ = nullptr;
  struct FrameUniforms {
    glm::mat4 viewProj{1.0f}, shadowMatrix{1.0f};
    glm::vec3 shadowBox{0.0f};
    glm::vec3 lightDir{0.0f}, lightColor{0.0f}, sky{0.0f}, ground{0.0f}, camPos{0.0f}, fogColor{0.0f}, fog{0.0f};
    glm::vec3 camForward{0, 0, 1}, rimColor{0.0f};
    float shadowTexel = 0;
  } frame_;
  GLuint emptyVao_ = 0;
  bool ok_ = false;
  std::vector<Item> opaque_, blended_;
};

}  // namespace engine
