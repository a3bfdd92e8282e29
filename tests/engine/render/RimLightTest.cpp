// A car must read against a night sky: the edges of a small thing near the camera
// catch a rim of the sky's light, its face turned to the camera does not. Drawn
// twice, with the night's rim light and with none, and told apart on the pixels.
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
#include "engine/render/RenderSettings.h"
#include "engine/render/private/GlRenderer.h"

namespace engine {
namespace {

constexpr glm::ivec2 kSize{320, 180};

// The middle row of a dark upright cylinder 8 m ahead, lit from above and behind under the night sky.
std::vector<int> middleRow(bool rim) {
  Runtime rt;
  rt.setService(std::make_shared<QualitySettings>());
  GlRenderer renderer(rt);
  EXPECT_TRUE(renderer.ok());
  auto* look = rt.service<RenderSettings>();
  look->useSky(2);
  if (!rim) look->rimColor = glm::vec3(0.0f);
  GameObject& cam = rt.createObject("Camera");
  cam.addComponent<Camera>();
  cam.transform().localPosition = {0, 0, -8};
  GameObject& sun = rt.createObject("Sun");
  sun.addComponent<DirectionalLight>().intensity = 0.6f;
  sun.transform().localRotation = glm::quatLookAtLH(glm::normalize(glm::vec3(0, -1, -0.3f)), {0, 1, 0});
  Material paint;
  paint.color = {0.25f, 0.05f, 0.05f};
  rt.createObject("Car").addComponent<MeshRenderer>(makeCylinder(1.2f, 3.0f, 32), paint);
  rt.tick();
  std::vector<std::uint8_t> px;
  EXPECT_TRUE(renderer.renderToImage(rt, kSize, px));
  std::vector<int> row;
  for (int x = 0; x < kSize.x; ++x) {
    const std::uint8_t* p = &px[(std::size_t(kSize.y / 2) * kSize.x + std::size_t(x)) * 4];
    row.push_back(p[0] + p[1] + p[2]);
  }
  return row;
}

TEST(RimLight, TheOutlineOfANearThingCatchesTheNightSkyItsFaceDoesNot) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  SdlWindow window;
  if (!window.open(SdlWindow::Options::picture(64, 64)))
    GTEST_SKIP() << "no OpenGL 3.3 context here: " << window.error();
  const std::vector<int> with = middleRow(true), without = middleRow(false);
  ASSERT_EQ(with.size(), without.size());
  // Where the two differ is the rim: on both edges of the cylinder, not in its middle.
  int left = -1, right = -1;
  for (int x = 0; x < kSize.x; ++x)
    if (with[std::size_t(x)] - without[std::size_t(x)] > 24) {
      if (left < 0) left = x;
      right = x;
    }
  ASSERT_GE(left, 0) << "no rim drawn";
  const int mid = kSize.x / 2;
  EXPECT_LT(left, mid - 8);
  EXPECT_GT(right, mid + 8);
  EXPECT_LT(std::abs(with[std::size_t(mid)] - without[std::size_t(mid)]), 12) << "the face to the camera stays as lit";
  // The outline stands out from the unlit face.
  EXPECT_GT(with[std::size_t(left + 1)], with[std::size_t(mid)] + 60);
  EXPECT_GT(with[std::size_t(right - 1)], with[std::size_t(mid)] + 60);
}

}  // namespace
}  // namespace engine
