// The quality presets mean what they say: each draws its 3D pass at its own scale,
// sample count and edge filter whatever the frames cost (only a frame budget makes the pass smaller), a
// picture for a file keeps the preset's size, and each level asks for no less than the
// one below it.
#include <gtest/gtest.h>

#include <cstdlib>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Runtime.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/private/GlRenderer.h"
#include "tests/support/Harness.h"

namespace engine {
namespace {

constexpr glm::ivec2 kSize{96, 64};

// A lit box on a plane under the sun, as a level has it.
struct Scene {
  Runtime rt;
  GlRenderer renderer{rt};
  explicit Scene(int preset) {
    rt.setService(std::make_shared<QualitySettings>());
    rt.service<QualitySettings>()->setLevel(preset);
    renderer.drawableSize = [] { return kSize; };
    renderer.reuseFrames = false;  // every frame drawn, as while the scene moves
    rt.addSubsystem(&renderer);
    GameObject& cam = rt.createObject("Camera");
    cam.addComponent<Camera>();
    cam.transform().localPosition = {0, 3, -8};
    cam.transform().localRotation = glm::quatLookAtLH(glm::normalize(glm::vec3(0, -3, 8)), {0, 1, 0});
    rt.createObject("Sun").addComponent<DirectionalLight>().transform().setLocalEulerDegrees({50, 30, 0});
    rt.createObject("Ground").addComponent<MeshRenderer>(makePlane(30, 30), Material{});
    rt.createObject("Box").addComponent<MeshRenderer>(makeBox({2, 2, 2}), Material{});
  }
  ~Scene() { rt.removeSubsystem(&renderer); }
  // Frames as the windowed runner has them: each drawn, then its work reported.
  void run(int frames, float workMs) {
    for (int i = 0; i < frames; ++i) {
      rt.tick();
      renderer.reportFrameWork(workMs);
    }
  }
};

TEST(QualityPresets, EachDrawsAtItsOwnScaleAndSampleCount) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlWindow window;
  if (!window.open(SdlWindow::Options::picture(kSize.x, kSize.y))) GTEST_SKIP() << window.error();
  testkit::LogCapture log;
  struct Expect {
    float scale;
    int samples;
    bool shadows, edgeFilter;
  };
  // Cheap frames, frames at the display's pace, dear frames: none of them moves a preset off its size.
  const float works[] = {0.5f, 16.6f, 80.0f};
  const Expect expected[QualitySettings::kLevels] = {{0.5f, 0, false, false},  {0.7f, 0, false, false},
                                                     {0.85f, 0, false, false}, {1.0f, 0, true, false},
                                                     {1.0f, 0, true, false},   {1.0f, 0, true, true}};
  for (int preset = 0; preset < QualitySettings::kLevels; ++preset) {
    const Expect& e = expected[preset];
    for (float work : works) {
      Scene s(preset);
      s.run(1, work);
      EXPECT_EQ(s.renderer.stats().shadowDrawn, e.shadows) << "preset " << preset;
      for (int round = 0; round < 3; ++round) {
        s.run(GlRenderer::kSettleFrames + 40, work);
        const FrameStats& f = s.renderer.stats();
        EXPECT_NEAR(f.sceneScale, e.scale, 1e-4) << "preset " << preset << ", " << work << " ms frames";
        EXPECT_EQ(f.samples, e.samples) << "preset " << preset;
        EXPECT_EQ(f.edgeFiltered, e.edgeFilter) << "preset " << preset;
      }
      std::vector<std::uint8_t> px;
      ASSERT_TRUE(s.renderer.renderToImage(s.rt, kSize, px));
      EXPECT_NEAR(s.renderer.stats().sceneScale, e.scale, 1e-4) << "preset " << preset << ": a picture for a file";
    }
  }
}

TEST(QualityPresets, UnderABudgetOnlyTheWindowShrinksAndGrowsBackToThePresetsScale) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlWindow window;
  if (!window.open(SdlWindow::Options::picture(kSize.x, kSize.y))) GTEST_SKIP() << window.error();
  testkit::LogCapture log;
  for (int preset : {1, 5}) {
    Scene s(preset);
    s.renderer.setFrameBudget(15);
    s.run(GlRenderer::kSettleFrames + 20, 30.0f);
    EXPECT_LT(s.renderer.stats().sceneScale, qualityPreset(preset).resolutionScale) << "preset " << preset;
    EXPECT_EQ(s.renderer.stats().edgeFiltered, qualityPreset(preset).edgeFilter) << "the filter stays";
    s.run(400, 3.0f);
    EXPECT_NEAR(s.renderer.stats().sceneScale, qualityPreset(preset).resolutionScale, 1e-4) << "preset " << preset;
  }
}

TEST(QualityPresets, EachLevelAsksForNoLessThanTheOneBelow) {
  for (int l = 1; l < QualitySettings::kLevels; ++l) {
    const QualityPreset lo = qualityPreset(l - 1), hi = qualityPreset(l);
    EXPECT_LE(lo.resolutionScale, hi.resolutionScale) << l;
    EXPECT_LE(lo.shadowMapSize, hi.shadowMapSize) << l;
    EXPECT_LE(int(lo.softShadows), int(hi.softShadows)) << l;
    EXPECT_LE(lo.msaaSamples, hi.msaaSamples) << l;
    EXPECT_LE(lo.effectDensity, hi.effectDensity) << l;
    EXPECT_LE(int(lo.edgeFilter), int(hi.edgeFilter)) << l;
    // Something changes from one level to the next.
    EXPECT_TRUE(lo.resolutionScale != hi.resolutionScale || lo.shadowMapSize != hi.shadowMapSize ||
                lo.softShadows != hi.softShadows || lo.msaaSamples != hi.msaaSamples || lo.edgeFilter != hi.edgeFilter)
        << l;
  }
  EXPECT_EQ(qualityPreset(QualitySettings::kLevels - 1).resolutionScale, 1.0f) << "the top level at full size";
}

}  // namespace
}  // namespace engine
