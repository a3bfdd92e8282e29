// The shadow map keeps the still world's depth and adds the moving casters on
// top each frame: the picture must be the one a renderer with nothing kept
// draws, while a box drives over the ground, after a still one is moved, and
// while the camera drives on and the map's box steps after it.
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

constexpr glm::ivec2 kSize{128, 96};

TEST(ShadowCache, KeptStillDepthUnderMovingCastersDrawsAsAFreshMap) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlWindow window;
  if (!window.open(SdlWindow::Options::picture(kSize.x, kSize.y))) GTEST_SKIP() << window.error();
  testkit::LogCapture log;
  testkit::TempDir glyphs;
  Runtime rt;
  rt.setService(std::make_shared<QualitySettings>());
  rt.service<QualitySettings>()->setLevel(3);  // the default preset draws shadows
  GlRenderer renderer(rt, glyphs.path());
  renderer.drawableSize = [] { return kSize; };
  rt.addSubsystem(&renderer);

  GameObject& cam = rt.createObject("Camera");
  cam.addComponent<Camera>();
  cam.transform().localPosition = {0, 6, -10};
  cam.transform().localRotation = glm::quatLookAtLH(glm::normalize(glm::vec3(0, -6, 10)), {0, 1, 0});
  rt.createObject("Sun").addComponent<DirectionalLight>().transform().setLocalEulerDegrees({50, 30, 0});
  rt.createObject("Ground").addComponent<MeshRenderer>(makePlane(40, 40), Material{});
  GameObject& still = rt.createObject("Still");
  still.addComponent<MeshRenderer>(makeBox({2, 2, 2}), Material{});
  still.transform().localPosition = {-3, 1, 0};
  GameObject& car = rt.createObject("Car");
  car.addComponent<MeshRenderer>(makeBox({1.5f, 1, 3}), Material{});
  car.transform().localPosition = {2, 0.5f, -2};

  auto picture = [&](GlRenderer& r) {
    std::vector<std::uint8_t> px;
    EXPECT_TRUE(r.renderToImage(rt, kSize, px));
    return px;
  };
  auto fresh = [&] {
    GlRenderer other(rt, glyphs.path());
    return picture(other);
  };

  rt.runFrames(3);
  std::vector<std::uint8_t> parked = picture(renderer);
  EXPECT_EQ(parked, fresh()) << "every caster still";

  for (int i = 0; i < 45; ++i) {
    car.transform().localPosition.z += 0.1f;
    rt.runFrames(1);
  }
  std::vector<std::uint8_t> driving = picture(renderer);
  EXPECT_NE(driving, parked) << "the car and its shadow moved";
  EXPECT_EQ(driving, fresh()) << "moving car over the kept still world";

  still.transform().localPosition.x -= 1.0f;
  rt.runFrames(1);
  EXPECT_EQ(picture(renderer), fresh()) << "a still caster that moved redraws the kept map";
  rt.removeSubsystem(&renderer);
}

// The camera drives away in every direction, jumps further than the box reaches and climbs past the
// window of heights, with a car ahead of it: each time the map, drawn strip by strip as its box
// stepped along, gives the picture a fresh map gives.
TEST(ShadowCache, MapStepsAfterTheCameraAsAFreshMapWould) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlWindow window;
  if (!window.open(SdlWindow::Options::picture(kSize.x, kSize.y))) GTEST_SKIP() << window.error();
  testkit::LogCapture log;
  testkit::TempDir glyphs;
  for (int preset : {3, 5}) {
    Runtime rt;
    rt.setService(std::make_shared<QualitySettings>());
    rt.service<QualitySettings>()->setLevel(preset);
    GlRenderer renderer(rt, glyphs.path());
    renderer.drawableSize = [] { return kSize; };
    rt.addSubsystem(&renderer);
    rt.createObject("Sun").addComponent<DirectionalLight>().transform().setLocalEulerDegrees({50, 30, 0});
    rt.createObject("Ground").addComponent<MeshRenderer>(makePlane(1200, 1200), Material{});
    MeshRef box = makeBox({2, 3, 2});
    for (int i = 0; i < 144; ++i) {
      GameObject& o = rt.createObject("Post");
      o.addComponent<MeshRenderer>(box, Material{});
      o.transform().localPosition = {float(i % 12 - 6) * 14.0f, 1.5f, float(i / 12 - 6) * 14.0f};
    }
    GameObject& cam = rt.createObject("Camera");
    cam.addComponent<Camera>();
    GameObject& car = rt.createObject("Car");
    car.addComponent<MeshRenderer>(makeBox({1.5f, 1, 3}), Material{});
    glm::vec3 at{0, 0, 0};
    auto place = [&] {
      cam.transform().localPosition = at + glm::vec3(0, 6, -10);
      cam.transform().localRotation = glm::quatLookAtLH(glm::normalize(glm::vec3(0, -6, 10)), {0, 1, 0});
      car.transform().localPosition = at + glm::vec3(0, 0.5f, 0);
    };
    auto picture = [&](GlRenderer& r) {
      std::vector<std::uint8_t> px;
      EXPECT_TRUE(r.renderToImage(rt, kSize, px));
      return px;
    };
    place();
    rt.runFrames(3);
    struct Drive {
      const char* what;
      glm::vec3 perFrame;
      int frames;
    };
    const Drive drives[] = {
        {"ahead", {0, 0, 0.6f}, 40},
        {"to the left", {-0.7f, 0, 0}, 30},
        {"back and right", {0.5f, 0, -0.5f}, 40},
        {"further than the box", {250, 0, 0}, 1},
        {"back again", {-250, 0, 0}, 1},
        {"up past the window of heights", {0, 4, 0.3f}, 40},
    };
    for (const Drive& d : drives) {
      for (int i = 0; i < d.frames; ++i) {
        at += d.perFrame;
        place();
        rt.runFrames(1);
      }
      std::vector<std::uint8_t> kept = picture(renderer);
      GlRenderer fresh(rt, glyphs.path());
      EXPECT_EQ(kept, picture(fresh)) << "preset " << preset << ", driven " << d.what;
    }
    rt.removeSubsystem(&renderer);
  }
}

}  // namespace
}  // namespace engine
