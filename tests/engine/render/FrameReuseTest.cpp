// A window frame identical to the one it shows is neither drawn nor presented
// again; anything that changes the picture (a moved mesh, a new text, live
// particles, a window that lost its picture) draws it anew, and a frame that
// reuses the last 3D picture under a changed UI looks like a full draw.
#include <gtest/gtest.h>

#include <cstdlib>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Runtime.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/private/GlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"
#include "tests/support/Harness.h"

namespace engine {
namespace {

constexpr glm::ivec2 kSize{96, 64};

std::vector<std::uint8_t> windowPixels() {
  std::vector<std::uint8_t> px(std::size_t(kSize.x * kSize.y * 4));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kSize.x, kSize.y, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // Bottom row first, as renderToImage's are top row first: flip to compare.
  std::vector<std::uint8_t> out(px.size());
  std::size_t row = std::size_t(kSize.x) * 4;
  for (int y = 0; y < kSize.y; ++y)
    std::copy_n(&px[std::size_t(kSize.y - 1 - y) * row], row, &out[std::size_t(y) * row]);
  for (std::size_t i = 3; i < out.size(); i += 4) out[i] = 255;
  return out;
}

TEST(FrameReuse, AnUnchangedFrameIsNotDrawnAgainAndAnyChangeIs) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlWindow window;
  if (!window.open(SdlWindow::Options::picture(kSize.x, kSize.y))) GTEST_SKIP() << window.error();
  testkit::LogCapture log;
  Runtime rt;
  rt.setService(std::make_shared<QualitySettings>());
  GlRenderer renderer(rt);
  int presents = 0;
  bool lost = false;
  renderer.drawableSize = [] { return kSize; };
  renderer.present = [&] { ++presents; };
  renderer.frameLost = [&] { return std::exchange(lost, false); };
  rt.addSubsystem(&renderer);

  GameObject& cam = rt.createObject("Camera");
  cam.addComponent<Camera>();
  cam.transform().localPosition = {0, 3, -8};
  cam.transform().localRotation = glm::quatLookAtLH(glm::normalize(glm::vec3(0, -3, 8)), {0, 1, 0});
  rt.createObject("Sun").addComponent<DirectionalLight>().transform().setLocalEulerDegrees({50, 30, 0});
  rt.createObject("Ground").addComponent<MeshRenderer>(makePlane(30, 30), Material{});
  GameObject& box = rt.createObject("Box");
  box.addComponent<MeshRenderer>(makeBox({2, 2, 2}), Material{});
  GameObject& canvas = rt.createObject("Canvas");
  canvas.addComponent<Canvas>();
  GameObject& label = rt.createObject("Label", &canvas.transform());
  label.addComponent<RectTransform>().at({0.5f, 0.5f}, {0, 0}, {600, 200});
  auto& text = label.addComponent<Text>();
  text.text = "ONE";
  text.fontSize = 120;

  auto presentsOver = [&](int frames) {
    int before = presents;
    rt.runFrames(frames);
    return presents - before;
  };
  EXPECT_EQ(presentsOver(6), 2) << "the first picture and the one kept for reuse, then nothing";

  box.transform().localPosition.x += 0.5f;
  EXPECT_EQ(presentsOver(1), 1) << "a moved mesh";
  EXPECT_FALSE(renderer.stats().reused3d);
  rt.runFrames(3);

  text.text = "TWO";
  EXPECT_EQ(presentsOver(1), 1) << "a changed text";
  EXPECT_TRUE(renderer.stats().reused3d) << "over the same 3D picture";
  std::vector<std::uint8_t> reused = windowPixels(), fresh;
  ASSERT_TRUE(renderer.renderToImage(rt, kSize, fresh));
  EXPECT_EQ(reused, fresh) << "the reused 3D picture under the new text is the full draw's";

  rt.runFrames(3);
  lost = true;
  EXPECT_EQ(presentsOver(1), 1) << "a window that lost its picture";
  EXPECT_EQ(presentsOver(3), 0);

  auto& flame = box.addComponent<ParticleEffect>();
  EXPECT_EQ(presentsOver(5), 5) << "particles in flight";
  flame.enabled = false;
  rt.runSeconds(flame.lifetime + 0.1);
  EXPECT_EQ(presentsOver(5), 0) << "still again once they have died out";
  rt.removeSubsystem(&renderer);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A scaled or multisampled 3D pass is kept as the window shows it once still: the frames that reuse it
// under a changing UI show exactly what a full draw would.
TEST(FrameReuse, AKeptPictureAtAnyPresetLooksLikeAFullDraw) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlWindow window;
  if (!window.open(SdlWindow::Options::picture(kSize.x, kSize.y))) GTEST_SKIP() << window.error();
  testkit::LogCapture log;
  for (int preset : {0, 2, 4}) {
    Runtime rt;
    rt.setService(std::make_shared<QualitySettings>());
    rt.service<QualitySettings>()->setLevel(preset);
    GlRenderer renderer(rt);
    renderer.drawableSize = [] { return kSize; };
    rt.addSubsystem(&renderer);
    GameObject& cam = rt.createObject("Camera");
    cam.addComponent<Camera>();
    cam.transform().localPosition = {0, 3, -8};
    cam.transform().localRotation = glm::quatLookAtLH(glm::normalize(glm::vec3(0, -3, 8)), {0, 1, 0});
    rt.createObject("Sun").addComponent<DirectionalLight>().transform().setLocalEulerDegrees({50, 30, 0});
    rt.createObject("Ground").addComponent<MeshRenderer>(makePlane(30, 30), Material{});
    rt.createObject("Box").addComponent<MeshRenderer>(makeBox({2, 2, 2}), Material{});
    GameObject& canvas = rt.createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& label = rt.createObject("Label", &canvas.transform());
    label.addComponent<RectTransform>().at({0.5f, 0.5f}, {0, 0}, {60, 20});
    auto& text = label.addComponent<Text>();
    text.fontSize = 12;
    rt.runFrames(8);
    for (const char* t : {"ONE", "TWO", "THREE"}) {
      text.text = t;
      rt.runFrames(1);
      EXPECT_TRUE(renderer.stats().reused3d) << "preset " << preset << ", " << t;
    }
    // A picture for a file draws over the kept targets, so it is taken last.
    std::vector<std::uint8_t> shown = windowPixels(), fresh;
    ASSERT_TRUE(renderer.renderToImage(rt, kSize, fresh));
    EXPECT_EQ(shown, fresh) << "preset " << preset;
    rt.removeSubsystem(&renderer);
  }
}

}  // namespace
}  // namespace engine
