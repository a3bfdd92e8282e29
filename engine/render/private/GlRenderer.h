// Draws a frame with OpenGL 3.3 core (GLES 3.0-compatible shaders): picks the
// light and the cameras, then runs the passes: the shadow map, each camera's
// world view and its sprites and particles into a (scaled, multisampled) 3D
// target, the blit to the window, and the UI at full resolution. A still 3D
// picture is kept at the window's size for the frames that reuse it. A Subsystem:
// the runtime calls render() once per frame. Created by the windowed runner
// (or a test) after a GL context is current; a headless run has none. It
// does not move particles (ParticleSimulator) or pace frames (FramePacer).
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/core/Subsystem.h"
#include "engine/render/EffectsPass.h"
#include "engine/render/QualityPresets.h"
#include "engine/render/private/EdgeFilterPass.h"
#include "engine/render/private/GpuResources.h"
#include "engine/render/private/ShadowPass.h"
#include "engine/render/private/UiPass.h"
#include "engine/render/private/WorldPass.h"
#include "engine/ui/UiPainter.h"

namespace engine {

class Runtime;
class RenderWorld;
class RenderSettings;
class Camera;

struct FrameStats {
  int drawCalls = 0;
  long triangles = 0;
  int uiGraphics = 0;
  float frameMs = 0;  // smoothed time between frames, from the unscaled clock
  bool shadowDrawn = false;
  bool shadowStillDrawn = false;  // the map of the still world was drawn again (not only the moving casters)
  bool reused3d = false;          // the 3D picture was the last frame's (nothing in it changed)
  float sceneScale = 1.0f;        // the 3D pass's share of the window's size this frame
  int samples = 0;                // the 3D pass's samples per pixel this frame (0: not multisampled)
  bool edgeFiltered = false;      // the 3D picture went through the edge filter
  // Milliseconds per pass, filled only while `profilePasses` is on (each pass then waits for the GPU).
  // paintMs: the UI laid out on the CPU, before any pass.
  float paintMs = 0, shadowMs = 0, worldMs = 0, effectsMs = 0, blitMs = 0, uiMs = 0;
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
  // Off: frames draw nothing; renderToImage still draws (screenshots).
  bool drawEveryFrame = true;
  // Off: every window frame is drawn in full even when it is the one shown (benchmarks).
  bool reuseFrames = true;
  // True when the window lost its picture (uncovered, restored): the next frame is drawn in full.
  std::function<bool()> frameLost;
  bool overlay = false;  // the F3 debug overlay
  // The overlay's four lines: frame time, the last drawn frame's draw calls and triangles, the scene.
  std::array<std::string, 4> overlayLines(const Runtime& rt) const;
  // Waits for the GPU after each pass to time it (benchmarks; it costs the overlap between passes).
  bool profilePasses = false;

  // Dynamic resolution: with a budget > 0, the 3D pass shrinks (down to half the preset's
  // scale) while frames take longer than the budget and grows back when they are well
  // under it. The UI always draws at full resolution. The runner reports how long each
  // frame's work took, without its sleep.
  // Left out: the first kSettleFrames frames of the renderer and of each scene, and frames over
  // kHitchFactor times the budget (one-off stalls, not load). It shrinks only after kOverFrames
  // frames in a row over the budget.
  void setFrameBudget(float ms) { budgetMs_ = ms > 0 && ms < 1000 ? ms : 0; }
  static constexpr float kHitchFactor = 4.0f;
  static constexpr int kSettleFrames = 10, kOverFrames = 3;
  void reportFrameWork(float ms);
  float dynamicScale() const { return dynamicScale_; }

  void render(Runtime& rt) override;
  void sceneUnloading(Runtime& rt) override;

  // Draws one frame into a framebuffer (0: the window) of the given size. For the window,
  // false when the frame is exactly the one it already shows (nothing drawn, nothing to present).
  bool drawFrame(Runtime& rt, GLuint framebuffer, glm::ivec2 size);
  void invalidateFrame() { frameLost_ = true; }
  // Draws into an offscreen target and reads it back, top row first, RGBA.
  bool renderToImage(Runtime& rt, glm::ivec2 size, std::vector<std::uint8_t>& rgba);

  const FrameStats& stats() const { return stats_; }
  UiPainter& painter() { return *painter_; }

 private:
  LightInfo pickLight() const;
  bool windowHasDepth();
  void paintUi(Runtime& rt, glm::ivec2 size);
  void draw3d(GLuint target, glm::ivec2 s3, const QualityPreset& q, const RenderSettings& look, const LightInfo& light);
  void collectCameras();  // the enabled cameras, in depth order
  void composite3d(GLuint fbo, glm::ivec2 size, glm::ivec2 s3, const QualityPreset& q, const RenderSettings& look,
                   const LightInfo& light, bool window, bool still, bool reuse);
  void drawUi(GLuint fbo, glm::ivec2 size, bool window);
  bool sameUiAsShown() const;
  void drawOverlay(Runtime& rt, glm::ivec2 size);
  float lap(float& into);

  Runtime& rt_;
  RenderWorld* world_ = nullptr;
  bool ok_ = false;
  std::unique_ptr<UiPainter> painter_;
  GpuResources gpu_;
  ShadowPass shadow_;
  WorldPass worldPass_;
  EffectsPass effects_;
  EdgeFilterPass edgeFilter_;
  UiPass ui_;
  RenderTarget scene_, resolve_, capture_, still_;
  FrameStats stats_;
  std::vector<Camera*> cameras_;
  double lastTime_ = -1;
  double lapStart_ = 0;
  float budgetMs_ = 0, dynamicScale_ = 1.0f, workMs_ = 0;
  int calmFrames_ = 0, overFrames_ = 0, settleFrames_ = kSettleFrames;
  int windowDepthBits_ = -1;
  // What the window shows: the 3D signature, whether scene_ still holds that picture, and the UI.
  std::uint64_t shownSignature_ = 0;
  bool sceneKept_ = false, presentedOnce_ = false, frameLost_ = false;
  // still_ holds the still picture at the window's size, as shown (a scaled or multisampled 3D pass).
  bool keptFull_ = false;
  std::vector<UiVertex> shownVerts_;
  std::vector<UiBatch> shownBatches_;
  FrameStats shownStats_;
  FrameStats lastDrawn_;  // the figures of the last frame really drawn (the F3 overlay's)
};

}  // namespace engine
