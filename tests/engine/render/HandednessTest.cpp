// The picture the right way round: the world is +x right, +y up, +z forward,
// and a camera looking along +z shows +x on the screen's right and +y at the
// top. Checked on drawn pixels, not on the matrices; one-sided faces are seen
// from their front only, so the winding goes with the view.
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
#include "engine/world/RenderWorld.h"

namespace engine {
namespace {

constexpr glm::ivec2 kSize{320, 180};

// Where pixels of one pure colour lie: their count and mean position (x right, y down).
struct Blob {
  int count = 0;
  glm::vec2 centre{0};
};
Blob find(const std::vector<std::uint8_t>& rgba, glm::ivec3 want) {
  Blob b;
  for (int y = 0; y < kSize.y; ++y)
    for (int x = 0; x < kSize.x; ++x) {
      const std::uint8_t* p = &rgba[(std::size_t(y) * kSize.x + std::size_t(x)) * 4];
      if (std::abs(p[0] - want.r) < 40 && std::abs(p[1] - want.g) < 40 && std::abs(p[2] - want.b) < 40) {
        ++b.count;
        b.centre += glm::vec2(x, y);
      }
    }
  if (b.count) b.centre /= float(b.count);
  return b;
}

struct Gl {
  SdlWindow window;
  bool open() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    return window.open(SdlWindow::Options::picture(64, 64));
  }
};

GameObject& marker(Runtime& rt, const char* name, MeshRef mesh, glm::vec3 colour, glm::vec3 at) {
  GameObject& o = rt.createObject(name);
  Material m;
  m.color = colour;
  m.emission = 1.0f;  // its own colour under any light
  o.addComponent<MeshRenderer>(std::move(mesh), m);
  o.transform().localPosition = at;
  return o;
}

Camera& blackCamera(Runtime& rt, glm::vec3 at, glm::vec3 lookDir) {
  GameObject& cam = rt.createObject("Camera");
  auto& c = cam.addComponent<Camera>();
  c.clear = CameraClear::SolidColor;
  c.backgroundColor = {0, 0, 0, 1};
  cam.transform().localPosition = at;
  cam.transform().localRotation = glm::quatLookAtLH(glm::normalize(lookDir), {0, 1, 0});
  return c;
}

TEST(Handedness, WorldRightIsTheScreensRightAndUpIsUpFromEveryHeading) {
  Gl gl;
  if (!gl.open()) GTEST_SKIP() << "no OpenGL 3.3 context here: " << gl.window.error();
  // The camera looks at the origin from 10 m away along each heading; the red
  // marker stands on the camera's right, the green one on its left, blue above.
  for (float heading : {0.0f, 90.0f, 180.0f, -135.0f}) {
    SCOPED_TRACE("heading " + std::to_string(int(heading)));
    Runtime rt;
    rt.setService(std::make_shared<QualitySettings>());
    GlRenderer renderer(rt);
    ASSERT_TRUE(renderer.ok());
    const float a = glm::radians(heading);
    const glm::vec3 ahead{std::sin(a), 0, std::cos(a)};
    const glm::vec3 right{std::cos(a), 0, -std::sin(a)};  // +x at heading 0, as Transform::right()
    Camera& cam = blackCamera(rt, -ahead * 10.0f, ahead);
    ASSERT_NEAR(glm::distance(cam.transform().right(), right), 0.0f, 1e-4f);
    marker(rt, "Right", makeBox({1.5f, 1.5f, 1.5f}), {1, 0, 0}, right * 4.0f);
    marker(rt, "Left", makeBox({1.5f, 1.5f, 1.5f}), {0, 1, 0}, -right * 4.0f);
    marker(rt, "Up", makeBox({1.5f, 1.5f, 1.5f}), {0, 0, 1}, {0, 3.5f, 0});
    rt.tick();
    std::vector<std::uint8_t> px;
    ASSERT_TRUE(renderer.renderToImage(rt, kSize, px));
    const Blob r = find(px, {255, 0, 0}), l = find(px, {0, 255, 0}), u = find(px, {0, 0, 255});
    ASSERT_GT(r.count, 100);
    ASSERT_GT(l.count, 100);
    ASSERT_GT(u.count, 100);
    EXPECT_GT(r.centre.x, kSize.x * 0.6f) << "the +x marker is on the right half";
    EXPECT_LT(l.centre.x, kSize.x * 0.4f);
    EXPECT_LT(u.centre.y, kSize.y * 0.4f) << "+y is up";
    EXPECT_NEAR(u.centre.x, kSize.x * 0.5f, 3.0f);
  }
}

TEST(Handedness, AOneSidedFaceShowsFromItsFrontOnly) {
  Gl gl;
  if (!gl.open()) GTEST_SKIP() << "no OpenGL 3.3 context here: " << gl.window.error();
  struct Case {
    const char* what;
    glm::vec3 eye, lookDir;
    bool seen;
  };
  const Case cases[] = {
      {"from above, its front", {0, 8, -6}, {0, -8, 6}, true},
      {"from below, its back", {0, -8, -6}, {0, 8, 6}, false},
      {"from above looking back along -z", {2, 8, 6}, {-2, -8, -6}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Runtime rt;
    rt.setService(std::make_shared<QualitySettings>());
    GlRenderer renderer(rt);
    ASSERT_TRUE(renderer.ok());
    blackCamera(rt, c.eye, c.lookDir);
    marker(rt, "Floor", makePlane(6, 6), {1, 0, 1}, {0, 0, 0});
    // A closed box is drawn from outside at every angle: its outer faces are its fronts.
    marker(rt, "Box", makeBox({1, 1, 1}), {1, 1, 0}, glm::vec3(0, c.eye.y < 0 ? -1.0f : 1.0f, 0));
    rt.tick();
    std::vector<std::uint8_t> px;
    ASSERT_TRUE(renderer.renderToImage(rt, kSize, px));
    EXPECT_EQ(find(px, {255, 0, 255}).count > 500, c.seen);
    EXPECT_GT(find(px, {255, 255, 0}).count, 50) << "the box shows its outside";
  }
}

}  // namespace
}  // namespace engine
