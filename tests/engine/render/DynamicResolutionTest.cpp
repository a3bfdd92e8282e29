// The 3D pass shrinks under sustained load and grows back when frames are calm,
// but not for a scene's first frames (shaders and targets being made) nor for
// one-off stalls: those would leave a still menu smaller for good.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Runtime.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/private/GlRenderer.h"
#include "tests/support/Harness.h"

namespace engine {
namespace {

struct Stretch {
  int frames;
  float ms;
};

struct Case {
  const char* what;
  std::vector<Stretch> frames;  // after the renderer's own first frames, unless told
  bool newScene;                // a scene unloads before the last stretch
  float scale;
};

TEST(DynamicResolution, FollowsSustainedLoadOnly) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlWindow window;
  if (!window.open(SdlWindow::Options::picture(64, 64))) GTEST_SKIP() << window.error();
  testkit::LogCapture log;
  testkit::TempDir glyphs;
  const float budget = 15;
  const Case cases[] = {
      {"first frames slow, then stalls", {{10, 40}, {5, 100}, {60, 5}}, false, 1.0f},
      {"three frames in a row over", {{10, 5}, {3, 20}}, false, 0.9f},
      {"over twice, calm, over twice", {{10, 5}, {2, 20}, {1, 5}, {2, 20}}, false, 1.0f},
      {"overloaded for long: half, no less", {{10, 5}, {100, 30}}, false, 0.5f},
      {"overloaded, then calm again", {{10, 5}, {100, 30}, {200, 3}}, false, 1.0f},
      {"a new scene's first frames", {{10, 5}, {10, 40}}, true, 1.0f},
  };
  for (const Case& c : cases) {
    Runtime rt;
    GlRenderer renderer(rt, glyphs.path());
    renderer.setFrameBudget(budget);
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      if (c.newScene && i + 1 == c.frames.size()) renderer.sceneUnloading(rt);
      for (int f = 0; f < c.frames[i].frames; ++f) renderer.reportFrameWork(c.frames[i].ms);
    }
    EXPECT_NEAR(renderer.dynamicScale(), c.scale, 1e-4) << c.what;
  }
}

}  // namespace
}  // namespace engine
