#include "engine/render/private/GlRenderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/ParticleSimulator.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SceneSignature.h"
#include "engine/world/RenderWorld.h"

namespace engine {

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
  // Effects move whether or not anything draws them; a runtime made without the app gets its simulator here.
  ParticleSimulator::install(rt);
  ok_ = shadow_.ok() && worldPass_.ok() && ui_.ok();
  if (!ok_) logError("render: the renderer could not build its shaders; nothing will be drawn");
}

GlRenderer::~GlRenderer() {
  gpu_.releaseTarget(scene_);
  gpu_.releaseTarget(resolve_);
  gpu_.releaseTarget(capture_);
  gpu_.releaseTarget(still_);
}

void GlRenderer::render(Runtime& rt) {
  if (auto* in = rt.service<Input>(); in && in->keyDown("F3")) overlay = !overlay;
  double now = rt.time().unscaledTime;
  float ms = rt.time().unscaledDeltaTime * 1000.0f;
  stats_.frameMs = lastTime_ < 0 ? ms : stats_.frameMs + (ms - stats_.frameMs) * 0.1f;
  lastTime_ = now;
  if (!drawEveryFrame || !ok_) return;
  glm::ivec2 size = drawableSize ? drawableSize() : glm::ivec2(1280, 720);
  if (size.x <= 0 || size.y <= 0) return;  // minimised
  if (drawFrame(rt, 0, size) && present) present();
}

void GlRenderer::sceneUnloading(Runtime& rt) {
  if (auto* s = rt.service<RenderSettings>()) *s = RenderSettings{};
  gpu_.dropUnusedMeshes();
  shadow_.invalidate();
  settleFrames_ = kSettleFrames;
  shownSignature_ = 0;
  sceneKept_ = false;
  keptFull_ = false;
}

void GlRenderer::reportFrameWork(float ms) {
  if (!std::isfinite(ms) || ms < 0 || budgetMs_ <= 0) return;
  // A scene's first frames build its shaders and targets, and a frame many times over the budget
  // is a one-off stall: a smaller picture would save neither, and would stay smaller long after.
  if (settleFrames_ > 0) {
    --settleFrames_;
    return;
  }
  if (ms > budgetMs_ * kHitchFactor) return;
  workMs_ = workMs_ <= 0 ? ms : workMs_ + (ms - workMs_) * 0.2f;
  overFrames_ = ms > budgetMs_ ? overFrames_ + 1 : 0;
  // Steps of a tenth, with a gap between shrinking and growing, so the target is not remade every frame.
  if (workMs_ > budgetMs_ && overFrames_ >= kOverFrames && dynamicScale_ > 0.55f) {
    dynamicScale_ = std::max(0.5f, dynamicScale_ - 0.1f);
    workMs_ = 0;
    calmFrames_ = 0;
    overFrames_ = 0;
  } else if (workMs_ < budgetMs_ * 0.6f && dynamicScale_ < 1.0f) {
    if (++calmFrames_ >= 30) {
      dynamicScale_ = std::min(1.0f, dynamicScale_ + 0.1f);
      workMs_ = 0;
      calmFrames_ = 0;
    }
  } else {
    calmFrames_ = 0;
  }
}

float GlRenderer::lap(float& into) {
  if (!profilePasses) return 0;
  glFinish();
  double t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  into = float(t - lapStart_);
  lapStart_ = t;
  return into;
}

bool GlRenderer::windowHasDepth() {
  if (windowDepthBits_ < 0) {
    GLint bits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
    windowDepthBits_ = glGetError() == GL_NO_ERROR ? bits : 0;
  }
  return windowDepthBits_ >= 16;
}

LightInfo GlRenderer::pickLight() const {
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
  return light;
}

bool GlRenderer::sameUiAsShown() const {
  const auto& v = painter_->vertices();
  const auto& b = painter_->batches();
  if (v.size() != shownVerts_.size() || b.size() != shownBatches_.size()) return false;
  if (!v.empty() && std::memcmp(v.data(), shownVerts_.data(), v.size() * sizeof(UiVertex)) != 0) return false;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const UiBatch &x = b[i], &y = shownBatches_[i];
    if (x.first != y.first || x.count != y.count || x.scissor != y.scissor || x.clip.x != y.clip.x ||
        x.clip.y != y.clip.y || x.clip.w != y.clip.w || x.clip.h != y.clip.h)
      return false;
  }
  return true;
}

bool GlRenderer::drawFrame(Runtime& rt, GLuint fbo, glm::ivec2 size) {
  stats_.drawCalls = 0;
  stats_.triangles = 0;
  stats_.shadowDrawn = false;
  stats_.shadowStillDrawn = false;
  stats_.reused3d = false;
  stats_.paintMs = stats_.shadowMs = stats_.worldMs = stats_.effectsMs = stats_.blitMs = stats_.uiMs = 0;
  float unused = 0;
  lap(unused);
  auto* quality = rt.service<QualitySettings>();
  QualityPreset q = qualityPreset(quality ? quality->level() : 3);
  auto* settings = rt.service<RenderSettings>();
  RenderSettings defaults;
  const RenderSettings& look = settings ? *settings : defaults;
  LightInfo light = pickLight();
  bool window = fbo == 0;
  bool lost = frameLost_ || (frameLost && frameLost());
  frameLost_ = false;

  collectCameras();

  // The UI is painted first (on the CPU): an unchanged picture need not be drawn at all.
  paintUi(rt, size);
  lap(stats_.paintMs);
  // Each preset draws its 3D at its own scale; only the frame budget makes it smaller.
  float scale = q.resolutionScale * (window ? dynamicScale_ : 1.0f);
  glm::ivec2 s3{std::max(1, int(std::lround(size.x * scale))), std::max(1, int(std::lround(size.y * scale)))};
  std::uint64_t signature = 0;
  if (window && reuseFrames && !cameras_.empty()) {
    signature = sceneSignature(*world_, look, q, light, size);
    if (signature) signature = signature * 31 + std::uint64_t(s3.x) * 8191 + std::uint64_t(s3.y);
  }
  bool still = signature != 0 && signature == shownSignature_;
  bool reuse = still && sceneKept_;
  shownSignature_ = signature;
  if (!window) sceneKept_ = false;  // a picture draws over the kept 3D target
  if (reuse && !lost && presentedOnce_ && sameUiAsShown()) {
    // The window already shows this very frame; the figures stay those of the frame shown.
    float frameMs = stats_.frameMs;
    stats_ = shownStats_;
    stats_.frameMs = frameMs;
    stats_.reused3d = true;
    return false;
  }

  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  if (cameras_.empty()) {
    sceneKept_ = false;
    keptFull_ = false;
    gpu_.releaseTarget(still_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, size.x, size.y);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    stats_.sceneScale = scale;
    stats_.reused3d = reuse;
    composite3d(fbo, size, s3, q, look, light, window, still, reuse);
  }
  drawUi(fbo, size, window);
  lastDrawn_ = stats_;
  return true;
}

void GlRenderer::collectCameras() {
  cameras_.clear();
  for (RenderComponent* c : world_->list(RenderKind::Camera))
    if (static_cast<Camera*>(c)->enabled) cameras_.push_back(static_cast<Camera*>(c));
  std::stable_sort(cameras_.begin(), cameras_.end(), [](Camera* a, Camera* b) {
    return a->depth != b->depth ? a->depth < b->depth : a->creationOrder() < b->creationOrder();
  });
}

// The 3D picture into the frame: drawn (or reused), resolved, scaled or filtered, and kept when still.
void GlRenderer::composite3d(GLuint fbo, glm::ivec2 size, glm::ivec2 s3, const QualityPreset& q,
                             const RenderSettings& look, const LightInfo& light, bool window, bool still, bool reuse) {
  // At full size with no multisampling the window's own buffers are the 3D target: no copy. A still
  // picture is drawn there too, and its colour alone is kept, so the frames after it only copy it
  // back (no kept depth buffer). Scaled or multisampled, the 3D goes to its own target.
  int samples = gpu_.supportedSamples(q.msaaSamples);
  stats_.samples = samples;
  // The edge filter reads the finished picture, so it too is drawn to a target of its own.
  bool filter = q.edgeFilter && edgeFilter_.ok();
  stats_.edgeFiltered = filter;
  bool straight = window && s3 == size && samples == 0 && !filter && windowHasDepth();
  bool direct = straight && !still;
  bool keepCopy = straight && still;
  if (!reuse) {
    GLuint target = fbo;
    if (direct) {
      gpu_.releaseTarget(scene_);
    } else if (!keepCopy) {
      gpu_.ensureTarget(scene_, s3, samples, true, filter);
      target = scene_.fbo;
    }
    sceneKept_ = window && !direct;
    draw3d(target, s3, q, look, light);
    if (keepCopy) {
      gpu_.ensureTarget(scene_, s3, 0, false);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene_.fbo);
      glBlitFramebuffer(0, 0, s3.x, s3.y, 0, 0, s3.x, s3.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      lap(stats_.blitMs);
    }
  }
  if (!reuse) keptFull_ = false;
  if (reuse && keptFull_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, still_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    lap(stats_.blitMs);
  } else if ((!direct && !keepCopy) || reuse) {
    GLuint from = scene_.fbo, picture = scene_.texture;
    if (scene_.samples > 0 && (s3 != size || filter)) {
      // A multisampled target resolves at its own size before it is scaled or filtered.
      gpu_.ensureTarget(resolve_, s3, 0, false, filter);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_.fbo);
      glBlitFramebuffer(0, 0, s3.x, s3.y, 0, 0, s3.x, s3.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      from = resolve_.fbo;
      picture = resolve_.texture;
    } else {
      gpu_.releaseTarget(resolve_);
    }
    if (filter && picture) {
      glBindFramebuffer(GL_FRAMEBUFFER, fbo);
      edgeFilter_.draw(picture, s3, size);
    } else {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
      glBlitFramebuffer(0, 0, s3.x, s3.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT,
                        s3 == size ? GL_NEAREST : GL_LINEAR);
    }
    if (window && still && !straight) {
      // A still picture is kept as the window shows it, scaled up (or resolved) once: the frames
      // that reuse it under a changing UI copy it 1:1, which costs far less than scaling again.
      // (At full size, scene_ already holds it so.)
      gpu_.ensureTarget(still_, size, 0, false);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, still_.fbo);
      glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      keptFull_ = true;
    }
    lap(stats_.blitMs);
  }
  // Nothing still to keep: its memory goes back.
  if (!keptFull_) gpu_.releaseTarget(still_);
}

// The UI's lists over the 3D, and what a reused frame will show again.
void GlRenderer::drawUi(GLuint fbo, glm::ivec2 size, bool window) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, size.x, size.y);
  ui_.uploadAtlas(painter_->atlas());
  // This renderer owns its painter and now holds the atlas on the GPU.
  painter_->releaseAtlasPixels();
  ui_.drawBatches(painter_->vertices(), painter_->batches(), size, stats_);
  lap(stats_.uiMs);
  if (window) {
    shownVerts_ = painter_->vertices();
    shownBatches_ = painter_->batches();
    presentedOnce_ = true;
    shownStats_ = stats_;
  }
}

void GlRenderer::draw3d(GLuint target, glm::ivec2 s3, const QualityPreset& q, const RenderSettings& look,
                        const LightInfo& light) {
  bool shadows = q.shadowMapSize > 0 && light.shadows && glm::length(light.color) > 0;
  float aspect = float(s3.x) / float(s3.y);
  bool cleared = false;
  for (Camera* cam : cameras_) {
    ViewInfo v;
    v.view = cam->view();
    v.proj = cam->projection(aspect);
    v.viewProj = v.proj * v.view;
    v.position = cam->transform().position();
    v.forward = cam->transform().rotation() * glm::vec3(0, 0, 1);
    if (shadows) {
      stats_.shadowDrawn |= shadow_.update(*world_, gpu_, light.dir, v.position, v.forward, q.shadowMapSize, stats_);
      lap(stats_.shadowMs);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, s3.x, s3.y);
    // Cleared after the shadow map is drawn, not before: a software rasteriser clears a target in
    // the same pass as the draws that follow, while a clear left alone before another target is
    // bound costs a pass of its own over every pixel, and the world's pass then reads them back.
    if (!std::exchange(cleared, true)) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glFrontFace(Camera::frontFaceClockwise ? GL_CW : GL_CCW);
    worldPass_.draw(*world_, gpu_, *cam, v, look, q, light, shadows ? shadow_.texture() : 0, shadow_.lookup(), stats_);
    glFrontFace(GL_CCW);
    lap(stats_.worldMs);
    ui_.uploadAtlas(painter_->atlas());
    effects_.draw(*world_, *painter_, ui_, v.viewProj, v.view, stats_);
    lap(stats_.effectsMs);
  }
}

void GlRenderer::paintUi(Runtime& rt, glm::ivec2 size) {
  painter_->begin(glm::vec2(size));
  painter_->paintAll(*world_, rt.time().unscaledTime);
  stats_.uiGraphics = painter_->graphicsDrawn();
  if (overlay) drawOverlay(rt, size);
}

std::array<std::string, 4> GlRenderer::overlayLines(const Runtime& rt) const {
  char buf[4][128];
  std::snprintf(buf[0], sizeof buf[0], "frame %.2f ms (%.0f fps)", stats_.frameMs,
                stats_.frameMs > 0 ? 1000.0f / stats_.frameMs : 0.0f);
  // The overlay is painted before this frame's draws: it shows the counts of the last frame drawn.
  const FrameStats& drawn = lastDrawn_;
  std::snprintf(buf[1], sizeof buf[1], "draw calls %d", drawn.drawCalls);
  std::snprintf(buf[2], sizeof buf[2], "triangles %ld, 3D at %.0f%%", drawn.triangles, drawn.sceneScale * 100.0f);
  std::snprintf(buf[3], sizeof buf[3], "scene %s", rt.activeSceneName().c_str());
  return {buf[0], buf[1], buf[2], buf[3]};
}

void GlRenderer::drawOverlay(Runtime& rt, glm::ivec2 size) {
  float k = std::max(0.75f, float(size.y) / 720.0f);
  float line = 22 * k;
  const std::array<std::string, 4> lines = overlayLines(rt);
  Rect panel{8 * k, float(size.y) - 8 * k - line * 4 - 12 * k, 300 * k, line * 4 + 12 * k};
  painter_->fillRect(panel, {0, 0, 0, 0.6f}, 6 * k);
  for (int i = 0; i < 4; ++i)
    painter_->drawText(lines[std::size_t(i)],
                       {panel.x + 10 * k, panel.y + panel.h - 6 * k - line * float(i + 1), panel.w, line}, 16 * k,
                       {0.85f, 1.0f, 0.6f, 1.0f}, TextAlign::Left, false, false);
}

bool GlRenderer::renderToImage(Runtime& rt, glm::ivec2 size, std::vector<std::uint8_t>& rgba) {
  // GL has no zero-sized framebuffer: an empty picture is no picture.
  if (!ok_ || size.x <= 0 || size.y <= 0) return false;
  gpu_.ensureTarget(capture_, size, 0, false);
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

}  // namespace engine
