// The scene dressing behaviours on objects of the test's own: the light
// flicker's cycle, the runner's speed-up and the stunt obstacles' motion.
#include <gtest/gtest.h>

#include "engine/render/DirectionalLight.h"
#include "game/dressing/LightBehaviorAuto.h"
#include "game/dressing/ObstacleMover.h"
#include "game/dressing/Runner.h"
#include "tests/support/Harness.h"

using namespace game;

// With GraphScaleX at 2, 4.1 s takes in the restarts at 2 s and 4 s and stops well before a third.
// The peak may pass 1 slightly because the curve is still called with the value that crosses the
// end of the cycle.
TEST(Dressing, LightCurveRunsFromZeroToJustOverOneEachCycle) {
  testkit::Harness t("ModeSelection");
  auto& o = t.rt().createObject("Lamp");
  auto& light = o.addComponent<engine::DirectionalLight>();
  auto& flicker = o.addComponent<LightBehaviorAuto>();
  flicker.GraphScaleX = 2.0f;
  std::vector<float> seen;
  // Returning x unchanged lets one recording serve two checks: the path of the input, and the
  // intensity, which must equal the last x.
  flicker.LightCurve = [&](float x) {
    seen.push_back(x);
    return x;
  };
  t.seconds(4.1);
  ASSERT_FALSE(seen.empty());
  float top = 0;
  int restarts = 0;
  for (std::size_t i = 1; i < seen.size(); ++i) {
    top = std::max(top, seen[i]);
    if (seen[i] < seen[i - 1]) ++restarts;
  }
  EXPECT_EQ(restarts, 2) << "a new cycle every 2 s";
  EXPECT_GT(top, 1.0f);
  EXPECT_LT(top, 1.02f);
  EXPECT_FLOAT_EQ(light.intensity, seen.back());
}

TEST(Dressing, RunnerReachesOneUnitAFrameAfterAboutASecond) {
  testkit::Harness t("ModeSelection");
  auto& o = t.rt().createObject("Runner");
  auto& r = o.addComponent<Runner>();
  t.seconds(0.9);
  EXPECT_LT(r.speed, 1.0f);
  t.seconds(0.2);
  EXPECT_GE(r.speed, 1.0f);
  // Measured once the speed has reached 1. The distance is compared with the speed read after the
  // frame, so the move has to use that frame's own speed.
  const float z = o.transform().localPosition.z;
  t.frames(1);
  EXPECT_NEAR(o.transform().localPosition.z - z, r.speed, 1e-4f);
}

// The parent's 90 degree yaw turns its local z axis onto world x, so a move along local z would
// show up in moved.x. World positions are compared for that reason, and setting the speed to 1
// skips the run-up.
TEST(Dressing, RunnerUnderATurnedParentStillRunsAlongTheWorldForwardAxis) {
  testkit::Harness t("ModeSelection");
  auto& parent = t.rt().createObject("RunnerTrack");
  parent.transform().setLocalEulerDegrees({0, 90, 0});
  auto& o = t.rt().createObject("Runner", &parent.transform());
  o.addComponent<Runner>().speed = 1.0f;
  const glm::vec3 at = o.transform().position();
  t.frames(1);
  const glm::vec3 moved = o.transform().position() - at;
  EXPECT_NEAR(moved.z, 1.0f, 1e-4f);
  EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
}

TEST(Dressing, SlidingObstacleSwingsEitherSideOfItsPlaceAndStopsWhilePaused) {
  testkit::Harness t("ModeSelection");
  auto& o = t.rt().createObject("Hurdle");
  o.transform().localPosition = {10, 0, 0};
  auto& m = o.addComponent<ObstacleMover>();
  m.kind = "slide";
  m.speed = 4.0f;
  m.travel = 2.0f;
  // The bounds start far outside the path so the first frame replaces both. A place of 10 with a
  // travel of 2 gives 8 and 12; the 0.1 margin allows for frames that land just short of the
  // turning points.
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 240; ++i) {
    t.frames(1);
    lo = std::min(lo, o.transform().localPosition.x);
    hi = std::max(hi, o.transform().localPosition.x);
  }
  EXPECT_NEAR(lo, 8.0f, 0.1f);
  EXPECT_NEAR(hi, 12.0f, 0.1f);
  t.rt().time().timeScale = 0.0f;
  const float x = o.transform().localPosition.x;
  t.frames(10);
  EXPECT_EQ(o.transform().localPosition.x, x);
}
