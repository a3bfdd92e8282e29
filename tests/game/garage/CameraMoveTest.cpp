// The drag turntable and the rear-view switch, on a small scene of their own.
#include <gtest/gtest.h>

#include <map>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/camera/BackCameraView.h"
#include "game/camera/CameraMove.h"
#include "tests/support/Harness.h"

namespace {
using testkit::Harness;

// Each Rig owns a fresh Harness and a scene of its own, so no turn or touch carries over from one
// case to the next. The scene builder stores raw pointers back into the Rig through the captured
// this, so a Rig must stay where it was constructed.
struct Rig {
  Harness h{"Main"};
  game::CameraMove* turn = nullptr;
  engine::GameObject* model = nullptr;

  // The builder runs when the scene loads, not when it is added, so turn and model stay null until
  // the last two lines have run. The two flags are captured by value and set before the scene's
  // first frame.
  explicit Rig(bool garage = true, bool canDrag = true) {
    h.rt().scenes().add(
        "TurntableTest",
        [=, this](engine::Runtime& rt) {
          model = &rt.createObject("Model");
          auto& player = rt.createObject("PlayerCar");
          player.setTag("Player");
          auto& cam = rt.createObject("TurnCamera");
          // A 40 degree yaw differs from both zero and the -15 that the start sequence writes, so
          // a test can tell which of them x holds.
          cam.transform().setLocalEulerDegrees({0, 40, 0});
          cam.addComponent<engine::Camera>();
          turn = &cam.addComponent<game::CameraMove>();
          turn->isGarage = garage;
          turn->canDrag = canDrag;
          turn->target = model->handle();
        },
        false);
    h.rt().loadScene("TurntableTest");
    h.frames(2);  // the load, then the first frame of the scene
  }
  engine::Input& input() { return *h.rt().service<engine::Input>(); }
  // One frame with these touches, sent through the UI router as fingers make
  // them: a finger lands on a frame of its own first, then moves by its delta.
  void frame(const std::vector<engine::Touch>& touches, float mouseX = 0) {
    // The router hands out its own finger ids, so the map keeps that id beside the finger's
    // current position. A finger missing from the map is put down at its start position. One
    // already there is never put down twice.
    engine::UiRouter& router = h.router();
    bool landed = false;
    for (const engine::Touch& t : touches)
      if (!fingers.count(t.fingerId)) {
        fingers[t.fingerId] = {router.touchDown(t.position), t.position};
        landed = true;
      }
    if (landed) {
      // The axis is cleared for the landing frame, or a value left from the previous call would
      // turn the target once more than the test counts.
      input().mouseAxisX = 0;
      h.frames(1);
    }
    for (const engine::Touch& t : touches) {
      // The binding is a reference, so the position adds up across calls: ten moves of 10 px
      // starting at x 400 end at 500. The router is given that absolute position, not the delta. A
      // stationary finger sends nothing and simply stays down.
      auto& [id, at] = fingers[t.fingerId];
      if (t.phase == engine::TouchPhase::Moved) router.touchMove(id, at += t.deltaPosition);
    }
    input().mouseAxisX = mouseX;
    h.frames(1);
  }
  // Lifts every finger, on a frame of its own.
  void lift() {
    for (auto& [_, f] : fingers) h.router().touchUp(f.first);
    // Forgetting the fingers makes the next frame() with the same id land again instead of moving
    // a finger that is already up.
    fingers.clear();
    input().mouseAxisX = 0;
    h.frames(1);
  }
  std::map<int, std::pair<int, glm::vec2>> fingers;  // test finger -> router finger, where it is
  // The angle of a quaternion has no sign, so the direction comes from the axis: a turn of -20
  // degrees reads as 20 about an axis pointing down, and gives -20. This holds only for rotations
  // purely about the vertical axis.
  float yaw(engine::GameObject* o) const {
    return glm::degrees(glm::angle(o->transform().rotation())) *
           (glm::axis(o->transform().rotation()).y < 0 ? -1.0f : 1.0f);
  }
};

// The position is the same for every touch because frame() uses it only at landing; after that
// only dx counts.
engine::Touch finger(int id, engine::TouchPhase phase, float dx) { return {id, phase, {400, 300}, {dx, 0}}; }
}  // namespace

TEST(CameraMove, StartsFromItsOwnYawThenHoldsTheTargetAtFifteenDegrees) {
  Rig r;
  EXPECT_NEAR(r.turn->x, 40.0f, 1e-3f) << "the camera's own yaw until the start sequence is over";
  EXPECT_EQ(game::CameraMove::instance(), nullptr);
  // 0.35 seconds is enough for the start sequence to end. Only then is the instance set and x
  // moved from 40 to -15, and the target's yaw is the negative of x, hence 15.
  r.h.seconds(0.35);
  EXPECT_EQ(game::CameraMove::instance(), r.turn);
  EXPECT_FLOAT_EQ(r.turn->x, -15.0f);
  EXPECT_NEAR(r.yaw(r.model), 15.0f, 1e-3f);
}

TEST(CameraMove, DragTurnsTheTargetByPixelsTimesSpeed) {
  using P = engine::TouchPhase;
  struct Case {
    const char* what;
    std::vector<std::vector<engine::Touch>> frames;
    std::vector<float> mouse;
    float turn;  // change of x
  };
  // One pixel is worth 3.5 degrees of x, however the drag is split: 10 x 10 px and 2 x 50 px both
  // give 350. With two fingers the pixels must not count: four frames of axis value 2 give 7
  // degrees, where 120 px would have given 420.
  const Case cases[] = {
      {"100 px right in 10 frames", std::vector<std::vector<engine::Touch>>(10, {finger(0, P::Moved, 10)}), {}, 350.0f},
      {"100 px right in 2 frames", std::vector<std::vector<engine::Touch>>(2, {finger(0, P::Moved, 50)}), {}, 350.0f},
      {"40 px left", std::vector<std::vector<engine::Touch>>(4, {finger(0, P::Moved, -10)}), {}, -140.0f},
      {"a resting finger", std::vector<std::vector<engine::Touch>>(5, {finger(0, P::Stationary, 0)}), {}, 0.0f},
      {"two fingers follow the mouse axis",
       std::vector<std::vector<engine::Touch>>(4, {finger(0, P::Moved, 30), finger(1, P::Moved, 30)}),
       {2, 2, 2, 2},
       4 * 2 * 175 * 0.005f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    r.h.seconds(0.35);
    const float before = r.turn->x;
    for (std::size_t i = 0; i < c.frames.size(); ++i) r.frame(c.frames[i], i < c.mouse.size() ? c.mouse[i] : 0.0f);
    r.lift();
    EXPECT_NEAR(r.turn->x - before, c.turn, 1e-3f);
    glm::quat want = glm::angleAxis(glm::radians(-r.turn->x), glm::vec3(0, 1, 0));
    // A quaternion and its negative are the same rotation, hence the absolute value. Comparing
    // rotations also avoids wrap-around: after 350 degrees x is 335, and a yaw of -335 equals 25.
    EXPECT_NEAR(std::abs(glm::dot(r.model->transform().rotation(), want)), 1.0f, 1e-5f);
  }
}

TEST(CameraMove, WithoutDragOrOutsideTheGarage) {
  {
    Rig r(true, false);
    // The yaw is set before the start sequence ends, so this also catches a start that would force
    // the target to 15 degrees. The 100 px drag that follows would otherwise turn it by 350.
    r.model->transform().setLocalEulerDegrees({0, 70, 0});
    r.h.seconds(0.35);
    for (int i = 0; i < 5; ++i) r.frame({finger(0, engine::TouchPhase::Moved, 20)});
    r.lift();
    EXPECT_NEAR(r.yaw(r.model), 70.0f, 1e-3f) << "the target keeps its rotation";
  }
  {
    Rig r(false, true);
    r.h.seconds(0.35);
    // The rig handed over Model as target; outside the garage it has been replaced by the object
    // tagged Player.
    EXPECT_EQ(r.turn->target.get(), r.h.findAny("PlayerCar"));
    r.frame({finger(0, engine::TouchPhase::Moved, 10)});
    r.lift();
    // 10 px add 35 to x, and the yaw runs the other way, so the car goes from 15 to -20 degrees.
    EXPECT_NEAR(r.yaw(r.h.findAny("PlayerCar")), 15.0f - 35.0f, 1e-3f);
  }
}

TEST(CameraMove, RearViewCameraFollowsItsFlag) {
  Harness h("Main");
  auto& cam = h.rt().createObject("RearCamera");
  auto& camera = cam.addComponent<engine::Camera>();
  auto& rear = cam.addComponent<game::BackCameraView>();
  rear.isCamera = true;  // cleared at start
  h.frames(2);
  EXPECT_EQ(game::BackCameraView::instance(), &rear);
  EXPECT_FALSE(camera.enabled);
  // The same write as before the start now sticks, and one frame is enough for it to reach the
  // camera.
  rear.isCamera = true;
  h.frames(1);
  EXPECT_TRUE(camera.enabled);
}
