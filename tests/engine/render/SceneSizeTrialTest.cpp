// A lower preset's window frames try the 3D pass at the preset's size and at the
// window's size on the frame work the runner reports, and keep the full size only
// where it is clearly quicker and the scene never had to shrink to hold its budget;
// a new scene or preset tries again, and pictures drawn for a file keep the
// preset's size whatever the window chose.
#include <gtest/gtest.h>

#include <cstdlib>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Runtime.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/private/GlRenderer.h"
#include "tests/support/Harness.h"

namespace engine {
namespace {

constexpr glm::ivec2 kSize{96, 64};

struct Case {
  const char* what;
  int preset;
  float scaledMs, fullMs;  // frame work reported for frames drawn at each size
  float scale;             // the 3D share once tried
};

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
    rt.createObject("Ground").addComponent<MeshRenderer>(makePlane(30, 30), Material{});
  }
  ~Scene() { rt.removeSubsystem(&renderer); }
  // Frames as the windowed runner has them: each drawn, then its work reported.
  void run(int frames, float scaledMs, float fullMs) {
    for (int i = 0; i < frames; ++i) {
      rt.tick();
      renderer.reportFrameWork(renderer.stats().sceneScale < 1.0f ? scaledMs : fullMs);
    }
  }
};

constexpr int kTrial = GlRenderer::kSettleFrames + 2 * GlRenderer::kSizeTrialFrames + 10;

TEST(SceneSizeTrial, KeepsTheFullSizeOnlyWhereItIsQuicker) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlWindow window;
  if (!window.open(SdlWindow::Options::picture(kSize.x, kSize.y))) GTEST_SKIP() << window.error();
  testkit::LogCapture log;
  const Case cases[] = {
      {"a cheap 3D pass: the copy costs more than the pixels save", 0, 2.4f, 2.0f, 1.0f},
      {"a tie (the display holds every frame): the preset's size", 1, 16.6f, 16.6f, 0.7f},
      {"the full size is quicker", 2, 3.0f, 2.5f, 1.0f},
      {"the full size is slower: the preset's size", 0, 2.0f, 4.0f, 0.5f},
      {"a preset at full size has nothing to try", 3, 2.0f, 4.0f, 1.0f},
  };
  for (const Case& c : cases) {
    Scene s(c.preset);
    s.run(1, c.scaledMs, c.fullMs);
    EXPECT_NEAR(s.renderer.stats().sceneScale, qualityPreset(c.preset).resolutionScale, 1e-4)
        << c.what << ": the preset's own size first";
    s.run(kTrial, c.scaledMs, c.fullMs);
    EXPECT_NEAR(s.renderer.stats().sceneScale, c.scale, 1e-4) << c.what;
    EXPECT_EQ(s.renderer.fullSizeChosen(), c.scale > qualityPreset(c.preset).resolutionScale) << c.what;
    // Heavier frames later change nothing: the choice stands for the scene.
    s.run(20, c.scaledMs * 3, c.fullMs * 3);
    EXPECT_NEAR(s.renderer.stats().sceneScale, c.scale, 1e-4) << c.what << ", later";
    std::vector<std::uint8_t> px;
    ASSERT_TRUE(s.renderer.renderToImage(s.rt, kSize, px)) << c.what;
    EXPECT_NEAR(s.renderer.stats().sceneScale, qualityPreset(c.preset).resolutionScale, 1e-4)
        << c.what << ": a picture for a file";
  }
}

TEST(SceneSizeTrial, TriesAgainForANewSceneAndANewPreset) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlWindow window;
  if (!window.open(SdlWindow::Options::picture(kSize.x, kSize.y))) GTEST_SKIP() << window.error();
  testkit::LogCapture log;
  Scene s(1);
  s.run(kTrial, 2.0f, 1.5f);
  ASSERT_TRUE(s.renderer.fullSizeChosen());
  s.renderer.sceneUnloading(s.rt);
  s.run(kTrial, 2.0f, 5.0f);
  EXPECT_FALSE(s.renderer.fullSizeChosen()) << "the new scene's 3D pass is dear";
  EXPECT_NEAR(s.renderer.stats().sceneScale, 0.7f, 1e-4);
  s.rt.service<QualitySettings>()->setLevel(0);
  s.run(kTrial, 5.0f, 2.0f);
  EXPECT_TRUE(s.renderer.fullSizeChosen()) << "a new preset";
  EXPECT_NEAR(s.renderer.stats().sceneScale, 1.0f, 1e-4);
}

TEST(SceneSizeTrial, ASceneThatOnceNeededASmallerPassKeepsThePresetsSize) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlWindow window;
  if (!window.open(SdlWindow::Options::picture(kSize.x, kSize.y))) GTEST_SKIP() << window.error();
  testkit::LogCapture log;
  Scene s(1);
  s.renderer.setFrameBudget(15);
  s.run(kTrial, 6.0f, 5.0f);
  ASSERT_TRUE(s.renderer.fullSizeChosen());
  s.run(10, 30.0f, 30.0f);
  ASSERT_LT(s.renderer.dynamicScale(), 1.0f);
  s.run(300, 3.0f, 3.0f);
  ASSERT_EQ(s.renderer.dynamicScale(), 1.0f);
  EXPECT_NEAR(s.renderer.stats().sceneScale, 0.7f, 1e-4) << "not back to the full size, to shrink again";
}

}  // namespace
}  // namespace engine
