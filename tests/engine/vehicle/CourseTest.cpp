/*
 * Runs whole drives over the test course and checks their outcome. The autopilot tests go through
 * the app's drive commands and look at the result, the printed JSON or the picture written to
 * disk. The golden test builds the course itself, feeds one car a timed script and compares its
 * path with stored positions, so a change in car physics shows up even when the car still
 * finishes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include "app/DriveCommand.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/SdlWindow.h"
#include "engine/vehicle/ScriptedDriver.h"
#include "engine/vehicle/TestCourse.h"
#include "tests/engine/vehicle/VehicleTestKit.h"
#include "tests/support/Harness.h"

namespace {
using namespace engine;

TEST(VehicleAutopilot, EveryCarFinishesTheTestCourseOverTheRamp) {
  for (int i = 0; i < int(vehicletest::specs().size()); ++i) {
    app::DriveTestOptions o;
    o.car = i;
    // Longer than the 30 s demanded below, so a car that is merely slow still reports its
    // finishing time instead of being cut off.
    o.maxSeconds = 40.0;
    app::DriveTestResult r = app::driveTest(o);
    EXPECT_TRUE(r.reachedEnd) << r.car;
    EXPECT_LT(r.time, 30.0) << r.car;
    // For a car with a limit of 120 km/h this asks for more than 84.
    EXPECT_GT(r.topSpeedKmh, 0.7 * vehicletest::specs()[i].maxSpeedKmh) << r.car;
  }
}

TEST(VehicleAutopilot, DriveCommandPrintsOneJsonLine) {
  std::ostringstream out;
  app::DriveTestOptions o;
  o.car = 3;
  EXPECT_EQ(app::runDriveTest(o, out), 0);
  // parse throws if anything but white space follows the first value, so extra output fails the
  // test too.
  auto line = nlohmann::json::parse(out.str());
  EXPECT_EQ(line["car"], vehicletest::specs()[3].name);
  EXPECT_EQ(line["reachedEnd"], true);
  EXPECT_GT(line["time"].get<double>(), 5.0);
  EXPECT_GT(line["topSpeedKmh"].get<double>(), 50.0);
  o.car = 99;
  EXPECT_EQ(app::runDriveTest(o, out), 2);
}

TEST(VehicleAutopilot, DriveScreenshotWritesAPictureOfTheAskedSizeMidJump) {
  // The last argument, 0, keeps a value that is already set in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  {
    // The probe lives in its own block, so it is gone before the command under test opens a
    // window.
    SdlWindow probe;
    if (!probe.open(SdlWindow::Options::picture(64, 64)))
      GTEST_SKIP() << "no OpenGL 3.3 context here: " << probe.error();
  }
  testkit::TempDir dir;
  app::DriveShotOptions o;
  o.drive.car = 2;
  o.file = (dir.path() / "jump.png").string();
  o.after = 6.9;  // over the gap
  o.width = 320;
  o.height = 180;
  ASSERT_EQ(app::runDriveScreenshot(o), 0);
  int w = 0, h = 0, n = 0;
  // The 4 makes stb_image return four channels whatever the file holds, which is why pixels are
  // addressed in steps of 4 below.
  unsigned char* px = stbi_load(o.file.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 180);
  // Sky on top, something lit and coloured below it: the course and the car, not a cleared target.
  auto at = [&](int x, int y) {
    return glm::ivec3(px[(y * w + x) * 4], px[(y * w + x) * 4 + 1], px[(y * w + x) * 4 + 2]);
  };
  glm::ivec3 sky = at(w / 2, 4);
  EXPECT_GT(sky.b, sky.r) << "a blue sky over the course";
  int differing = 0;
  // Takes every fourth pixel of the lower half: 23 rows of 80, or 1840 samples. One counts when
  // any channel is more than 40 away from the sky, so 500 is a little over a quarter.
  for (int y = h / 2; y < h; y += 4)
    for (int x = 0; x < w; x += 4) differing += glm::any(glm::greaterThan(glm::abs(at(x, y) - sky), glm::ivec3(40)));
  stbi_image_free(px);
  EXPECT_GT(differing, 500) << "the lower half shows the ground and the car";

  o.drive.car = 42;
  EXPECT_EQ(app::runDriveScreenshot(o), 2) << "a bad car index stops before any window opens";
}

// Fixed inputs over the ramp jump, compared with tests/data. Regenerate on
// purpose only: STUNTLINE_REGEN_GOLD=1 build/debug/tests/stuntline_tests --gtest_filter='*Golden*'
TEST(VehicleGolden, RampJumpTrajectoryMatchesTheGoldFile) {
  const char* goldPath = STUNTLINE_SOURCE_DIR "/tests/data/car_ramp_jump.json";
  constexpr int kEvery = 10;
  Runtime rt;
  PhysicsWorld::install(rt);
  TestCourse course = buildTestCourse(rt);
  GameObject& car = buildCar(rt, vehicletest::specs()[0]);
  car.transform().setPosition(course.start);
  auto& script = car.addComponent<ScriptedDriver>();
  CarControls go;
  go.throttle = 1.0f;
  CarControls easeRight = go;
  easeRight.steer = 0.15f;
  CarControls stop;
  stop.brake = 1.0f;
  // Pairs of start time in seconds and controls: full throttle, a slight right from 4.0 to 4.3,
  // straight on again, then the brake from 8.5.
  script.steps = {{0.0, go}, {4.0, easeRight}, {4.3, go}, {8.5, stop}};
  auto* rb = car.getComponent<Rigidbody>();
  nlohmann::json samples = nlohmann::json::array();
  float peak = 0.0f;
  for (int step = 0; step < 60 * 11; ++step) {
    rt.tick();
    glm::vec3 p = rb->position();
    peak = std::max(peak, p.y);
    // 660 ticks sampled at 0, 10, 20 up to 650 give 66 positions.
    if (step % kEvery == 0) samples.push_back({p.x, p.y, p.z});
  }
  // Must stay ahead of the regeneration, so that a run which misses the jump can never overwrite
  // the gold file.
  ASSERT_GT(peak, 3.0f) << "the script no longer jumps the ramp; fix the script, not the gold";

  if (const char* regen = std::getenv("STUNTLINE_REGEN_GOLD"); regen && std::string(regen) == "1") {
    std::ofstream(goldPath) << nlohmann::json{{"everySteps", kEvery}, {"positions", samples}}.dump(1) << "\n";
    GTEST_SKIP() << "gold regenerated: " << goldPath;
  }
  std::ifstream in(goldPath);
  ASSERT_TRUE(in) << goldPath << " is missing; regenerate with STUNTLINE_REGEN_GOLD=1";
  nlohmann::json gold = nlohmann::json::parse(in);
  // Equal lengths are needed before the loop below indexes both lists together.
  ASSERT_EQ(gold["positions"].size(), samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i)
    for (int k = 0; k < 3; ++k)
      ASSERT_NEAR(samples[i][k].get<double>(), gold["positions"][i][k].get<double>(), 0.05)
          << "sample " << i << " (step " << i * kEvery << ") axis " << k;
}

}  // namespace
