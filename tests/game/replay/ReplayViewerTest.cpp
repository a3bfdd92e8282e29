// The window's controls over a replay being played, fed the window's input as
// the replay command hands it over: keys pause and pick the speed, a drag of
// the mouse turns the orbit camera, the wheel moves it in and out, and either
// switches from the chase camera to the orbit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/input/Input.h"
#include "game/replay/FrameClock.h"
#include "game/replay/ReplayPlayer.h"
#include "game/replay/ReplayViewer.h"
#include "tests/support/Harness.h"

using namespace game;

TEST(ReplayViewer, KeysPauseAndPickTheSpeedTheMouseTurnsAndZoomsTheOrbitCamera) {
  testkit::Harness t(testkit::HarnessOptions{"ModeSelection", {}, {}, {}, "off"});
  replay::ReplayFile file;
  replay::Frame frame;
  frame.dt = 1.0f / 60.0f;
  file.frames.resize(600, frame);
  auto& playback = replay::ReplayPlayback::install(t.rt(), file, t.app().frameClock());

  struct Case {
    const char* what;
    std::function<void(engine::Input&)> input;
    bool orbit, paused;
    float yaw, pitch, distance;
    int frames;  // recorded frames to play for 34 ms of the window's time
  };
  auto drag = [](glm::vec2 by) {
    return [by](engine::Input& in) { in.touches.push_back({0, engine::TouchPhase::Moved, {640, 360}, by}); };
  };
  auto key = [](const char* name) { return [name](engine::Input& in) { in.setKey(name, true); }; };
  const Case cases[] = {
      {"nothing pressed: the chase camera at normal speed", [](engine::Input&) {}, false, false, 180, 20, 14, 2},
      {"a drag to the right turns the camera round", drag({100, 0}), true, false, 150, 20, 14, 2},
      {"a drag down raises the camera", drag({0, -50}), true, false, 180, 35, 14, 2},
      {"a drag far up stops at the ground", drag({0, 500}), true, false, 180, -10, 14, 2},
      {"a held finger that does not move turns nothing",
       [](engine::Input& in) {
         in.touches.push_back({0, engine::TouchPhase::Stationary, {640, 360}, {0, 0}});
       },
       false, false, 180, 20, 14, 2},
      {"the wheel turned away moves in", [](engine::Input& in) { in.wheelNotches = 2; }, true, false, 180, 20,
       14 * 0.85f * 0.85f, 2},
      {"the wheel turned far back stops at 60 m", [](engine::Input& in) { in.wheelNotches = -40; }, true, false, 180,
       20, 60, 2},
      {"O switches to the orbit", key("O"), true, false, 180, 20, 14, 2},
      {"Space pauses", key("Space"), false, true, 180, 20, 14, 0},
      {"3 plays at double speed", key("3"), false, false, 180, 20, 14, 4},
      {"1 plays at half speed", key("1"), false, false, 180, 20, 14, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    replay::ReplayViewer viewer(t.rt(), playback);
    engine::Input in;
    c.input(in);
    const int frames = viewer.framesFor(t.rt(), in, 0.034);
    EXPECT_EQ(viewer.orbiting(), c.orbit);
    EXPECT_EQ(viewer.paused(), c.paused);
    EXPECT_FLOAT_EQ(viewer.yaw(), c.yaw);
    EXPECT_FLOAT_EQ(viewer.pitch(), c.pitch);
    EXPECT_NEAR(viewer.distance(), c.distance, 1e-4);
    EXPECT_EQ(frames, c.frames);
  }
}
