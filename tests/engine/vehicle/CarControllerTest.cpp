/*
 * Drives a single car along the flat road of FlatTrack and checks how the controller turns its
 * inputs into speed, heading and engine pitch. Most tests write the control record directly, step
 * the runtime for some seconds of game time, then read speedKmh or the transform. Two of them
 * attach a PlayerDriver and an Input service instead, so that key presses fill the record. Each
 * FlatTrack owns its runtime, so a new case or loop turn starts from a fresh, settled car and
 * inherits no motion.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/PlayerDriver.h"
#include "tests/engine/vehicle/VehicleTestKit.h"

namespace {
using vehicletest::FlatTrack;

TEST(VehicleCarController, TopSpeedSettlesAtMaxSpeed) {
  for (float maxKmh : {40.0f, 100.0f, 130.0f, 160.0f}) {
    FlatTrack t;
    t.ctl->maxSpeedKmh = maxKmh;
    t.ctl->controls().throttle = 1.0f;
    t.rt.runSeconds(22.0);
    float settled = t.ctl->speedKmh();
    // The second reading tells a settled speed from one just passing through the band. For a limit
    // of 100 the band is 97 to 103, yet three more seconds may move the speed by 0.5 at most.
    t.rt.runSeconds(3.0);
    EXPECT_NEAR(t.ctl->speedKmh(), maxKmh, maxKmh * 0.03f) << "max " << maxKmh;
    EXPECT_NEAR(t.ctl->speedKmh(), settled, 0.5f) << "still changing at max " << maxKmh;
  }
}

TEST(VehicleCarController, MoreTorqueReachesHundredSooner) {
  // Starts far above any real time so that the first torque passes; each later one must then beat
  // the one before it by more than 0.3 s.
  double previous = 1e9;
  for (float torque : {20000.0f, 24000.0f, 28000.0f}) {
    FlatTrack t;
    t.ctl->engineTorque = torque;
    t.ctl->maxSpeedKmh = 150.0f;
    t.ctl->controls().throttle = 1.0f;
    double secs = t.secondsTo(100.0f, 30.0);
    // secondsTo gives -1 when the limit runs out. Without this stop, -1 would pass below as the
    // quickest time.
    ASSERT_GT(secs, 0.0) << "torque " << torque << " never reached 100 km/h";
    EXPECT_LT(secs, previous - 0.3) << "torque " << torque;
    previous = secs;
  }
}

TEST(VehicleCarController, CrawlTorqueInSlowZoneIsSlow) {
  FlatTrack t;
  t.ctl->engineTorque = 2500.0f;
  t.ctl->controls().throttle = 1.0f;
  t.rt.runSeconds(5.0);
  EXPECT_GT(t.ctl->speedKmh(), 2.0f);
  EXPECT_LT(t.ctl->speedKmh(), 25.0f);
}

TEST(VehicleCarController, EngineOffCoastsToAStopAndOnDrivesAgain) {
  FlatTrack t;
  t.ctl->controls().throttle = 1.0f;
  ASSERT_GT(t.secondsTo(60.0f, 15.0), 0.0);
  t.ctl->engineOff();
  float before = t.ctl->speedKmh();
  t.rt.runSeconds(1.0);
  EXPECT_LT(t.ctl->speedKmh(), before - 1.0f) << "coasting slows the car";
  EXPECT_FLOAT_EQ(t.ctl->accelInput(), 1.0f) << "the pedal still reads as held";
  t.rt.runSeconds(20.0);
  EXPECT_NEAR(t.ctl->speedKmh(), 0.0f, 0.5f);
  // The throttle was never released, so switching the engine on is enough to pull away again.
  t.ctl->engineOn();
  EXPECT_GT(t.secondsTo(20.0f, 10.0), 0.0);
}

TEST(VehicleCarController, HigherNitroTopSpeedWithBoostGoesFaster) {
  float reached[2] = {0, 0};
  float nitro[2] = {180.0f, 240.0f};
  for (int i = 0; i < 2; ++i) {
    FlatTrack t(2);
    t.ctl->maxSpeedKmh = 130.0f;
    t.ctl->boostMaxSpeedKmh = nitro[i];
    t.ctl->controls().throttle = 1.0f;
    t.ctl->controls().boost = true;
    t.rt.runSeconds(40.0);
    reached[i] = t.ctl->speedKmh();
    EXPECT_NEAR(reached[i], nitro[i], nitro[i] * 0.03f);
  }
  // Follows from the two bands: at worst 240 less 3% is 232.8 and 180 plus 3% is 185.4, still 47
  // apart.
  EXPECT_GT(reached[1], reached[0] + 40.0f);
}

TEST(VehicleCarController, BrakeStopsAndHeldBrakeReverses) {
  FlatTrack t;
  t.ctl->controls().throttle = 1.0f;
  ASSERT_GT(t.secondsTo(80.0f, 15.0), 0.0);
  // Clears the whole record, so the throttle of the run-up does not work against the brake.
  t.ctl->controls() = {};
  t.ctl->controls().brake = 1.0f;
  t.rt.runSeconds(4.0);  // 80 km/h at about 9 m/s^2 stops in under 3 s
  EXPECT_LT(t.ctl->speedKmh(), 0.0f) << "still holding the brake at a standstill backs up";
  // speedKmh is negative in reverse while reverseMaxSpeedKmh is a positive size, hence the minus
  // sign; 1 km/h of overshoot is allowed.
  EXPECT_GT(t.ctl->speedKmh(), -t.ctl->reverseMaxSpeedKmh - 1.0f);
}

TEST(VehicleCarController, SteeringRightTurnsTowardsPlusX) {
  FlatTrack t;
  t.ctl->controls().throttle = 0.4f;
  t.ctl->controls().steer = 1.0f;
  t.rt.runSeconds(3.0);
  // forward() has length 1, so 0.3 on x means the nose has swung about 17 degrees away from the
  // road's z axis.
  EXPECT_GT(t.car->transform().forward().x, 0.3f);
  EXPECT_GT(t.car->transform().position().x, 0.5f);
}

TEST(VehicleCarController, KinematicSwitchTeleportsWithoutLaunchingTheCar) {
  FlatTrack t;
  t.ctl->controls().throttle = 1.0f;
  ASSERT_GT(t.secondsTo(90.0f, 15.0), 0.0);
  t.ctl->controls() = {};
  auto* rb = t.car->getComponent<engine::Rigidbody>();
  rb->setKinematic(true);
  glm::vec3 spot{5.0f, 0.55f, 300.0f};
  t.car->transform().setPosition(spot);
  // glm::quat takes w first, so this is the identity rotation: upright, nose along z.
  t.car->transform().setRotation(glm::quat(1, 0, 0, 0));
  t.rt.runFrames(3);
  EXPECT_NEAR(glm::length(t.car->transform().position() - spot), 0.0f, 1e-3f) << "a kinematic car stays put";
  rb->setKinematic(false);
  t.rt.runSeconds(2.0);
  glm::vec3 p = t.car->transform().position();
  // At 90 km/h the car covers 25 m each second. Had it kept its old velocity through the switch,
  // it would be far outside this half metre after two seconds.
  EXPECT_LT(glm::length(p - spot), 0.5f);
  EXPECT_LT(std::fabs(t.ctl->speedKmh()), 1.0f);
  EXPECT_GT(t.car->transform().up().y, 0.99f);
}

TEST(VehicleCarController, AccelInputReadsThePedalEvenWhilePaused) {
  FlatTrack t;
  auto input = std::make_shared<engine::Input>();
  t.rt.setService<engine::Input>(input);
  t.car->addComponent<engine::PlayerDriver>();
  t.rt.tick();
  t.rt.time().timeScale = 0.0f;
  EXPECT_LT(t.ctl->accelInput(), 0.1f);
  input->setKey("Up", true);
  t.rt.tick();
  EXPECT_GE(t.ctl->accelInput(), 0.1f);
  EXPECT_NEAR(t.ctl->speedKmh(), 0.0f, 0.2f) << "no physics at time scale 0";
}

// The driver is read at the start of the fixed steps, after the input phase:
// the frame that sees the key down already pushes the car.
TEST(VehicleCarController, AKeyPressDrivesTheStepsOfTheSameFrame) {
  FlatTrack t;
  auto input = std::make_shared<engine::Input>();
  t.rt.setService<engine::Input>(input);
  t.car->addComponent<engine::PlayerDriver>();
  t.rt.runFrames(2);
  // Measured, not taken as zero, because a car resting on its springs may still creep a little.
  const float before = t.ctl->speedKmh();
  input->setKey("Up", true);
  t.rt.tick();
  EXPECT_FLOAT_EQ(t.ctl->accelInput(), 1.0f);
  EXPECT_GT(t.ctl->speedKmh(), before + 0.05f) << "the throttle acted in the frame of the press";
}

TEST(VehicleCarController, EnginePitchRisesWithSpeed) {
  FlatTrack t;
  auto& src = t.car->addComponent<engine::AudioSource>();
  // Gives the controller a frame to write its idle pitch to a source that was added after the car
  // was built. The later pitch is compared with this reading, not with a fixed number.
  t.rt.tick();
  float idle = src.pitch();
  t.ctl->controls().throttle = 1.0f;
  ASSERT_GT(t.secondsTo(20.0f, 10.0), 0.0);
  t.rt.tick();
  EXPECT_GT(src.pitch(), idle + 0.1f);
}

TEST(VehicleCarController, SameInputsGiveTheSameDrive) {
  auto run = [] {
    FlatTrack t;
    t.ctl->controls().throttle = 1.0f;
    t.rt.runSeconds(3.0);
    t.ctl->controls().steer = -0.7f;
    t.rt.runSeconds(3.0);
    return std::pair(t.car->transform().position(), t.car->transform().rotation());
  };
  auto a = run(), b = run();
  // Compared exactly, without a tolerance: the two runs have their own runtimes, so any difference
  // means the drive depends on something other than its inputs.
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.second, b.second);
}

}  // namespace
