// Draws the world and the UI with OpenGL 3.3 core (GLES 3.0-compatible
// shaders): sky, lit meshes with the directional light's shadow map, sprites,
// particles, then every canvas and the F3 debug overlay. A Subsystem: the
// runtime calls render() once per frame. Created by the windowed runner (or a
// test) after a GL context is current; a headless run has none.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/core/Subsystem.h"
#include "engine/render/GlProgram.h"
#include "engine/render/Mesh.h"
#include "engine/render/QualityPresets.h"
#include "engine/ui/UiPainter.h"

namespace engine {

class Runtime;
class RenderWorld;
class Camera;

struct FrameStats {
  int drawCalls = 0;
  long triangles = 0;
  int uiGraphics = 0;
  float frameMs = 0;  // smoothed time between frames, from the unscaled clock
};

class GlRenderer : public Subsystem {
 public:
  // Makes the RenderWorld (and RenderSettings) services when missing; needs a current GL context.
  // glyphCacheDir: where the UI's baked fonts are kept between runs (empty: baked each start).
  explicit GlRenderer(Runtime& rt, const std::filesystem::path& glyphCacheDir = {});
  // With a painter made beforehand (it needs no GL, so a runner builds it while the context is made).
  GlRenderer(Runtime& rt, std::unique_ptr<UiPainter> painter);
  ~GlRenderer() override;
  bool ok() const { return ok_; }

  // Size of the window's drawable, asked each frame.
  std::function<glm::ivec2()> drawableSize;
  // Called after drawing to the window (buffer swap).
  std::function<void()> present;
  // Off: frames only advance effects; renderToImage still draws (screenshots).
  bool drawEveryFrame = true;
  bool overlay = false;  // the F3 debug overlay

  void render(Runtime& rt) override;
  void sceneUnloading(Runtime& rt) override;

  // Draws one frame into a framebuffer (0: the window) of the given size.
  void drawFrame(Runtime& rt, GLuint framebuffer, glm::ivec2 size);
  // Draws into an offscreen target and reads it back, top row first, RGBA.
  bool renderToImage(Runtime& rt, glm::ivec2 size, std::vector<std::uint8_t>& rgba);
  static bool writePng(const std::string& path, glm::ivec2 size, const std::vector<std::uint8_t>& rgba);

  const FrameStats& stats() const { return stats_; }
  UiPainter& painter() { return *painter_; }

 private:
  struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    std::uint32_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    glm::vec3 center{0.0f};  // local bounding sphere, for culling
    float radius = 0.0f;
  };
  struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    glm::ivec2 size{0};
    int samples = 0;
  };
  struct LightInfo {
    glm::vec3 dir{0.3f, -1.0f, 0.4f};
    glm::vec3 color{1.0f};
    bool shadows = false;
  };
  GpuMesh* gpuMesh(const MeshRef& mesh);
  GLuint texture(const std::string& name);
  void ensureTarget(Target& t, glm::ivec2 size, int samples, bool depth);
  void releaseTarget(Target& t);
  void drawWorld(Runtime& rt, const Camera& cam, glm::ivec2 size, const QualityPreset& q, const LightInfo& light);
  void drawShadowMap(const glm::mat4& lightViewProj, int size);
  void drawEffects(Runtime& rt, const glm::mat4& viewProj, const glm::mat4& view, float density);
  void drawUi(Runtime& rt, GLuint fbo, glm::ivec2 size);
  void drawOverlay(Runtime& rt, glm::ivec2 size);
  void flushUi(const std::vector<UiVertex>& verts, const std::vector<UiBatch>& batches, const glm::mat4& proj,
               glm::ivec2 size);

  Runtime& rt_;
  RenderWorld* world_ = nullptr;
  bool ok_ = false;
  GlProgram lit_, depth_, sky_, ui_;
  GLuint emptyVao_ = 0, uiVao_ = 0, uiVbo_ = 0, atlasTex_ = 0, shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 0;
  std::uint32_t atlasVersion_ = 0;
  Target scene_, resolve_, capture_;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::unordered_map<std::string, GLuint> textures_;
  std::unique_ptr<UiPainter> painter_;
  FrameStats stats_;
  std::vector<UiVertex> effectVerts_;
  double lastTime_ = -1;
};

}  // namespace engine
