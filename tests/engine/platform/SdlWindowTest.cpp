// The game's window opened where the machine's settings left it, and its size choices: it
// opens at the remembered place and size, reports them back for the next run, and the
// windowed sizes it offers fit its display. Uses the offscreen driver (no display needed).
#include <gtest/gtest.h>

#include <cstdlib>

#include <SDL.h>

#include "engine/platform/SdlWindow.h"

namespace engine {
namespace {

TEST(SdlWindow, OpensWhereItWasLeftAndReportsItBack) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlWindow window;
  SdlWindow::Options o = SdlWindow::Options::picture(16, 16);
  o.resizable = true;
  WindowSettings last;
  last.position = glm::ivec2(30, 40);
  last.size = glm::ivec2(800, 450);
  o.remembered = last;
  if (!window.open(o)) GTEST_SKIP() << "no window here: " << window.error();
  int w = 0, h = 0;
  SDL_GetWindowSize(window.handle(), &w, &h);
  EXPECT_EQ(glm::ivec2(w, h), glm::ivec2(800, 450)) << "the remembered size, not the one asked for a picture";
  EXPECT_EQ(window.resolution(), glm::ivec2(800, 450));
  EXPECT_EQ(window.mode(), WindowMode::Windowed);
  // Hidden, the window keeps what it had: nothing of a hidden window is worth remembering.
  EXPECT_FALSE(window.current(WindowSettings{}).size);
  SDL_ShowWindow(window.handle());
  const WindowSettings now = window.current(WindowSettings{});
  EXPECT_EQ(now.size, glm::ivec2(800, 450));
  EXPECT_EQ(now.mode, WindowMode::Windowed);

  const std::vector<DisplayArea> displays = SdlWindow::displays();
  ASSERT_FALSE(displays.empty());
  const std::vector<glm::ivec2> sizes = window.resolutions();
  ASSERT_FALSE(sizes.empty());
  for (glm::ivec2 s : sizes) {
    EXPECT_LE(s.x, std::max(displays[0].usableSize.x, SdlWindow::kMinWidth)) << s.x << "x" << s.y;
    EXPECT_GE(s.x, SdlWindow::kMinWidth);
  }
  ASSERT_TRUE(window.setResolution(sizes.front()));
  EXPECT_EQ(window.resolution(), sizes.front());
  EXPECT_FALSE(window.setResolution({100, 100})) << "under the minimum";
}

}  // namespace
}  // namespace engine
