// The F3 overlay's figures are the real ones: the draw calls and triangles of
// the last frame drawn, not the zeros of the frame being started.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Runtime.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/private/GlRenderer.h"

namespace engine {
namespace {

TEST(OverlayFigures, TheOverlayCountsTheDrawCallsAndTrianglesOfTheLastFrame) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlWindow window;
  if (!window.open(SdlWindow::Options::picture(64, 64))) GTEST_SKIP() << "no OpenGL context here: " << window.error();
  Runtime rt;
  rt.setService(std::make_shared<QualitySettings>());
  GlRenderer renderer(rt);
  ASSERT_TRUE(renderer.ok());
  renderer.overlay = true;
  GameObject& cam = rt.createObject("Camera");
  cam.addComponent<Camera>();
  cam.transform().localPosition = {0, 1, -8};
  for (int i = 0; i < 3; ++i) {
    GameObject& box = rt.createObject("Box");
    box.addComponent<MeshRenderer>(makeBox({1, 1, 1}), Material{});
    box.transform().localPosition = {-2.0f + 2.0f * float(i), 1, 0};
  }
  rt.tick();
  std::vector<std::uint8_t> px;
  ASSERT_TRUE(renderer.renderToImage(rt, {160, 90}, px));
  const FrameStats first = renderer.stats();
  ASSERT_GT(first.drawCalls, 3);
  ASSERT_GE(first.triangles, 3 * 12);
  // What the next frame's overlay will show: this frame's own counts.
  const auto lines = renderer.overlayLines(rt);
  EXPECT_EQ(lines[1], "draw calls " + std::to_string(first.drawCalls));
  EXPECT_EQ(lines[2].rfind("triangles " + std::to_string(first.triangles) + ",", 0), 0u) << lines[2];
}

}  // namespace
}  // namespace engine
