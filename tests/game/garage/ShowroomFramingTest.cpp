// The garage's upgrade and paint view keeps the car it changes in plain sight:
// the camera frames the car in the gap the panels leave, at any window shape,
// at any turntable angle, and goes back to its place when the view closes; the
// standalone showroom shows each car clear of its stat panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/camera/CameraMove.h"
#include "game/camera/ShowroomFraming.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"

namespace {
using testkit::Harness;
namespace keys = game::keys;

// Pixels, y up.
struct Box {
  float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  void add(glm::vec2 p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  bool inside(const Box& o) const { return x0 >= o.x0 && x1 <= o.x1 && y0 >= o.y0 && y1 <= o.y1; }
  float w() const { return x1 - x0; }
  float h() const { return y1 - y0; }
};
std::string str(const Box& b) {
  return "x " + std::to_string(b.x0) + ".." + std::to_string(b.x1) + ", y " + std::to_string(b.y0) + ".." +
         std::to_string(b.y1);
}

glm::vec2 project(const glm::mat4& viewProj, glm::vec3 p, glm::vec2 screen) {
  const glm::vec4 c = viewProj * glm::vec4(p, 1.0f);
  return (glm::vec2(c) / c.w * 0.5f + 0.5f) * screen;
}

struct Garage {
  glm::vec2 screen;
  Harness h{{"Main", {}, [](game::Prefs p) {
               p.set(keys::Score, 0);
               p.set(keys::earn, 2000);
               p.set(keys::TutStates, 16);
             }}};
  engine::GameObject* cam = nullptr;

  explicit Garage(glm::vec2 size) : screen(size) {
    h.router().setScreen(screen);
    h.frames(2);
    cam = h.findAny("GarageCamera");
    h.press("Play");
    h.seconds(0.5);  // the turntable's start sequence is over
  }
  game::CameraMove& turn() { return *cam->getComponent<game::CameraMove>(); }

  // A panel's rectangle on the screen, from its layout.
  Box rectOf(const char* name) {
    h.findAny("MainCanvas")->getComponent<engine::Canvas>()->fitTo(screen);
    const engine::Rect r = h.findAny(name)->getComponent<engine::RectTransform>()->canvasRect();
    const float s =
        engine::Canvas::scaleFor(screen, {engine::Canvas::kReferenceWidth, engine::Canvas::kReferenceHeight});
    Box b;
    b.add(glm::vec2(r.x, r.y) * s);
    b.add(glm::vec2(r.x + r.w, r.y + r.h) * s);
    return b;
  }
  // What the stat bars and the paint picker (left), the upgrade panel and its
  // buttons (right) and the totals (top) leave of the window.
  Box gap() {
    Box g{0, 0, screen.x, screen.y};
    for (const char* left : {"property", "colorPickerList0"}) g.x0 = std::max(g.x0, rectOf(left).x1);
    for (const char* right : {"upgradeParentPanel", "ExitUpgradePanel", "UpgradeExit"})
      g.x1 = std::min(g.x1, rectOf(right).x0);
    g.y1 = rectOf("totalCoinsBar").y0;
    return g;
  }
  // What the stat bars (left), the upgrade button (right), the name plate (top) and the
  // car strip (bottom) leave of the window while choosing a car.
  Box browseGap() {
    Box g{0, 0, screen.x, screen.y};
    g.x0 = rectOf("property").x1;
    g.x1 = rectOf("Upgrade").x0;
    g.y1 = rectOf("CarNamePlates").y0;
    g.y0 = rectOf("CarStrip").y1;
    return g;
  }
  // The shown car's drawn bounds, through the garage camera at this window's shape.
  Box carOnScreen() {
    auto* c = cam->getComponent<engine::Camera>();
    const glm::mat4 vp = c->projection(screen.x / screen.y) * c->view();
    Box b;
    std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
      if (!o.activeInHierarchy()) return;
      if (auto* mr = o.getComponent<engine::MeshRenderer>(); mr && mr->mesh) {
        const glm::vec3 lo = mr->mesh->boundsMin(), hi = mr->mesh->boundsMax();
        const glm::mat4 m = o.transform().worldMatrix();
        for (int i = 0; i < 8; ++i)
          b.add(project(vp, glm::vec3(m * glm::vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1)),
                        screen));
      }
      for (engine::Transform* ch : o.transform().children()) walk(ch->gameObject());
    };
    walk(*turn().target.get());
    return b;
  }
};

TEST(ShowroomFraming, TheCarSitsInTheGapBetweenThePanelsAtEveryWindowShapeAndAngle) {
  // 4:3, 16:9 and a wide phone: at the first two the panels cover the middle of the window.
  for (glm::vec2 size : {glm::vec2(1024, 768), glm::vec2(1280, 720), glm::vec2(2400, 1080)}) {
    SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
    Garage g(size);
    g.h.press("Upgrade");
    g.h.seconds(1.5);
    const Box gap = g.gap();
    ASSERT_GT(gap.w(), 100.0f) << str(gap);
    for (float x : {-15.0f, 20.0f, 75.0f, 110.0f, 160.0f, 200.0f, 250.0f, 300.0f}) {
      SCOPED_TRACE("turned to " + std::to_string(int(x)));
      g.turn().x = x;
      g.h.frames(1);
      const Box car = g.carOnScreen();
      EXPECT_TRUE(car.inside(gap)) << "car " << str(car) << ", gap " << str(gap);
      // Framed, not shrunk out of sight: the car takes a good part of the gap.
      EXPECT_GT(car.w(), 0.45f * gap.w()) << "car " << str(car) << ", gap " << str(gap);
    }
  }
}

TEST(ShowroomFraming, ChoosingACarItStandsClearOfEveryPanelAtEveryWindowShape) {
  for (glm::vec2 size : {glm::vec2(1280, 720), glm::vec2(1920, 1080), glm::vec2(2400, 1080)}) {
    SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
    Garage g(size);
    g.h.seconds(1.0);
    const Box gap = g.browseGap();
    for (float x : {-15.0f, 75.0f, 160.0f, 250.0f}) {
      SCOPED_TRACE("turned to " + std::to_string(int(x)));
      g.turn().x = x;
      g.h.frames(1);
      const Box car = g.carOnScreen();
      EXPECT_TRUE(car.inside(gap)) << "car " << str(car) << ", gap " << str(gap);
      // Framed, not shrunk out of sight (by its height: its width goes with the turn).
      EXPECT_GT(car.h(), 0.3f * gap.h()) << "car " << str(car) << ", gap " << str(gap);
    }
  }
}

TEST(ShowroomFraming, TheCameraEasesBackWhenTheViewClosesAndTheTurntableStillTurns) {
  Garage g({1280, 720});
  g.h.seconds(1.0);
  // Where choosing a car frames it: the camera comes back there.
  const glm::vec3 home = g.cam->transform().position();
  g.h.press("Upgrade");
  g.h.seconds(1.5);
  const float away = glm::distance(g.cam->transform().position(), home);
  EXPECT_GT(away, 1.0f) << "the gap at 16:9 is narrow: the camera stands back from the car";

  // A finger in the gap turns the car as it does with the view closed.
  const Box gap = g.gap();
  const float before = g.turn().x;
  const int finger = g.h.router().touchDown({(gap.x0 + gap.x1) * 0.5f, (gap.y0 + gap.y1) * 0.5f});
  g.h.frames(1);
  glm::vec2 at{(gap.x0 + gap.x1) * 0.5f, (gap.y0 + gap.y1) * 0.5f};
  for (int i = 0; i < 4; ++i) {
    g.h.router().touchMove(finger, at += glm::vec2(10, 0));
    g.h.frames(1);
  }
  g.h.router().touchUp(finger);
  g.h.frames(1);
  EXPECT_NEAR(g.turn().x - before, 40 * 175 * 0.02f, 1e-2f);
  EXPECT_TRUE(g.carOnScreen().inside(gap));

  // DONE also puts the stat bars away: the car is framed in the wider gap that leaves.
  g.h.press("UpgradeExit");
  const glm::vec3 back = g.cam->getComponent<game::ShowroomFraming>()->goal();
  const float way = glm::distance(g.cam->transform().position(), back);
  g.h.seconds(0.1);
  const float easing = glm::distance(g.cam->transform().position(), back);
  EXPECT_GT(easing, 0.05f * way) << "no jump back";
  EXPECT_LT(easing, 0.8f * way);
  g.h.seconds(1.5);
  EXPECT_LT(glm::distance(g.cam->transform().position(), back), 1e-3f);
  EXPECT_LT(glm::distance(back, home), away) << "back towards where choosing a car framed it";
  EXPECT_TRUE(
      g.carOnScreen().inside(Box{0, g.rectOf("CarStrip").y1, g.rectOf("Upgrade").x0, g.rectOf("CarNamePlates").y0}));
}

// The placement itself, off any scene: a sphere lands centred in the box and
// fills the given share of it along the axis that binds, whatever the box,
// the window shape or the camera's pitch and heading.
TEST(ShowroomFraming, APlacedSphereFillsItsBox) {
  struct Case {
    float aspect, fov, pitch, yaw;
    game::ScreenBox box;
  };
  const Case cases[] = {
      {16.0f / 9, 45, 10, -90, {{0.37f, 0.0f}, {0.57f, 0.89f}}},  // a narrow column
      {4.0f / 3, 45, 10, -90, {{0.37f, 0.0f}, {0.43f + 0.14f, 0.9f}}},
      {2.22f, 60, 0, 0, {{0.0f, 0.0f}, {1.0f, 1.0f}}},        // the whole window
      {1.0f, 30, 25, 140, {{0.05f, 0.55f}, {0.95f, 0.95f}}},  // a wide strip near the top
      {1.78f, 45, -5, 30, {{0.7f, 0.1f}, {0.98f, 0.4f}}},     // a corner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("aspect " + std::to_string(c.aspect) + " pitch " + std::to_string(c.pitch));
    const glm::quat rot = glm::quat(glm::radians(glm::vec3(c.pitch, c.yaw, 0)));
    const game::TurnSphere s{{1, 0.5f, -2}, 2.3f};
    const glm::vec3 eye = game::framingPosition(rot, c.fov, c.aspect, s, c.box, 0.9f);
    const glm::mat4 vp =
        glm::perspective(glm::radians(c.fov), c.aspect, 0.3f, 1000.0f) * engine::Camera::viewFor(eye, rot);
    Box b;
    for (int i = 0; i < 64; ++i)
      for (int j = 0; j <= 32; ++j) {
        const float a = 6.2831853f * float(i) / 64, e = 3.1415927f * (float(j) / 32 - 0.5f);
        b.add(project(
            vp, s.center + s.radius * glm::vec3(std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a)),
            {1, 1}));
      }
    const Box want{c.box.min.x, c.box.min.y, c.box.max.x, c.box.max.y};
    EXPECT_TRUE(b.inside(want)) << str(b);
    EXPECT_NEAR((b.x0 + b.x1) * 0.5f, (want.x0 + want.x1) * 0.5f, 0.01f);
    const float fillX = b.w() / want.w(), fillY = (b.y1 - b.y0) / (want.y1 - want.y0);
    EXPECT_NEAR(std::max(fillX, fillY), 0.9f, 0.02f) << fillX << " " << fillY;
  }
}

}  // namespace

// The standalone showroom: the car shown stands right of its stat panel and between the
// bands, at every window shape, car after car.
TEST(ShowroomFraming, TheShowroomShowsEachCarClearOfItsStatPanel) {
  for (glm::vec2 screen : {glm::vec2(1280, 720), glm::vec2(1920, 1080), glm::vec2(2400, 1080)}) {
    SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
    Harness h{{"VehicalSelection", {}, [](game::Prefs p) { p.set(keys::TutStates, 16); }}};
    h.router().setScreen(screen);
    h.frames(2);
    auto rectOf = [&](const std::string& name) {
      h.findAny("VehicalCanvas")->getComponent<engine::Canvas>()->fitTo(screen);
      const engine::Rect r = h.findAny(name)->getComponent<engine::RectTransform>()->canvasRect();
      const float s =
          engine::Canvas::scaleFor(screen, {engine::Canvas::kReferenceWidth, engine::Canvas::kReferenceHeight});
      Box b;
      b.add(glm::vec2(r.x, r.y) * s);
      b.add(glm::vec2(r.x + r.w, r.y + r.h) * s);
      return b;
    };
    for (int car = 0; car < 3; ++car) {
      SCOPED_TRACE("car " + std::to_string(car));
      h.seconds(1.5);
      Box gap{0, 0, screen.x, screen.y};
      gap.x0 = rectOf("properties" + std::to_string(car)).x1;
      gap.y1 = rectOf("TopShade").y0;
      gap.y0 = rectOf("BottomShade").y1;
      auto* c = h.findAny("ShowcaseCamera")->getComponent<engine::Camera>();
      const glm::mat4 vp = c->projection(screen.x / screen.y) * c->view();
      Box shown;
      for (engine::Transform* t : h.findAny("Showcase")->transform().children()) {
        if (!t->gameObject().activeSelf() || t->gameObject().name() == "ShowcaseFloor") continue;
        std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
          if (!o.activeInHierarchy()) return;
          if (auto* mr = o.getComponent<engine::MeshRenderer>(); mr && mr->mesh) {
            const glm::vec3 lo = mr->mesh->boundsMin(), hi = mr->mesh->boundsMax();
            const glm::mat4 m = o.transform().worldMatrix();
            for (int i = 0; i < 8; ++i)
              shown.add(project(
                  vp, glm::vec3(m * glm::vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1)),
                  screen));
          }
          for (engine::Transform* ch : o.transform().children()) walk(ch->gameObject());
        };
        walk(t->gameObject());
      }
      EXPECT_TRUE(shown.inside(gap)) << "car " << str(shown) << ", gap " << str(gap);
      // Framed, not shrunk out of sight: on a wide window the height is what bounds it.
      EXPECT_GT(shown.h(), 0.3f * gap.h()) << "car " << str(shown) << ", gap " << str(gap);
      h.press("rightArow");
    }
  }
}
