// A minimised or 1x1 window: the garage (3D carousel and UI) draws through the
// window's own render path at 1x1, skips drawing at zero size while the game
// keeps ticking, and draws again at full size afterwards.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/GameApp.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/private/GlRenderer.h"
#include "tests/support/Harness.h"

namespace {

TEST(TinyWindow, TheGarageKeepsRunningAtOneAndZeroPixels) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  engine::SdlWindow window;
  if (!window.open(engine::SdlWindow::Options::picture(64, 64)))
    GTEST_SKIP() << "no OpenGL 3.3 context here: " << window.error();

  // Lowest and highest presets: a scaled-down 3D target and multisampling both meet a 1x1 window.
  for (int level : {0, 5}) {
    SCOPED_TRACE("quality " + std::to_string(level));
    testkit::LogCapture log;
    app::AppOptions o;
    o.headless = true;
    o.memoryStore = true;
    o.startScene = "Main";
    o.assetDir = STUNTLINE_SOURCE_DIR "/assets";
    app::GameApp app(o);
    engine::Runtime& rt = app.runtime();
    rt.service<engine::QualitySettings>()->setLevel(level);
    engine::GlRenderer renderer(rt);
    ASSERT_TRUE(renderer.ok());
    glm::ivec2 size{1, 1};
    int presents = 0;
    renderer.drawableSize = [&] { return size; };
    renderer.present = [&] { ++presents; };
    rt.addSubsystem(&renderer);
    ASSERT_TRUE(app.start());

    const int started = presents;
    rt.runFrames(20);
    // Drawn while the view settles; a frame identical to the one shown is not presented again.
    EXPECT_GE(presents - started, 1) << "a 1x1 window is still drawn";
    EXPECT_LE(presents - started, 20);
    EXPECT_GT(renderer.stats().drawCalls, 0) << "the carousel's 3D view was drawn";
    EXPECT_GT(renderer.stats().uiGraphics, 0) << "the menu was drawn";

    for (glm::ivec2 empty : {glm::ivec2{0, 0}, glm::ivec2{1, 0}, glm::ivec2{0, 1}}) {
      size = empty;
      const int before = presents;
      const double t = rt.time().unscaledTime;
      rt.runFrames(10);
      EXPECT_EQ(presents, before) << "nothing is drawn at " << empty.x << "x" << empty.y;
      EXPECT_GT(rt.time().unscaledTime, t + 0.1) << "the game keeps ticking";
    }
    EXPECT_EQ(rt.activeSceneName(), "Main");

    std::vector<std::uint8_t> pixels;
    EXPECT_FALSE(renderer.renderToImage(rt, {0, 0}, pixels)) << "no picture of nothing";
    // renderToImage also fails on any GL error the tiny frames left behind.
    ASSERT_TRUE(renderer.renderToImage(rt, {1, 1}, pixels));
    EXPECT_EQ(pixels.size(), 4u);
    size = {1280, 720};
    rt.runFrames(2);
    ASSERT_TRUE(renderer.renderToImage(rt, {320, 180}, pixels)) << "full size again after the tiny frames";
    rt.removeSubsystem(&renderer);
    app.shutdown();
  }
}

}  // namespace
