/*
 * Checks the path from car data to a car under control: specs are loaded and bounded, broken data
 * is refused with a precise message, inputs end up in the control record, and the chase camera
 * follows the result. The parser tests work on text alone, while the driver and camera tests step
 * a FlatTrack. In the driver test the inputs must be set before the tick, since that tick is what
 * copies them into CarControls.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/input/Input.h"
#include "engine/vehicle/BoostInput.h"
#include "engine/vehicle/ChaseCamera.h"
#include "engine/vehicle/PlayerDriver.h"
#include "engine/vehicle/VehicleSettings.h"
#include "tests/engine/vehicle/VehicleTestKit.h"

namespace {
using namespace engine;

TEST(VehicleCarSpecs, TenDistinctCarsWithinTheTuningRanges) {
  const auto& cars = vehicletest::specs();
  ASSERT_EQ(cars.size(), 10u);
  std::set<std::string> names;
  // Each car must keep its paint in a different slot, so code that assumes one fixed slot for
  // every car cannot pass unnoticed.
  std::set<int> paints;
  for (const CarSpec& c : cars) {
    names.insert(c.name);
    paints.insert(c.paintMaterialIndex);
    EXPECT_GE(c.maxSpeedKmh, 100.0f) << c.name;
    EXPECT_LE(c.maxSpeedKmh, 160.0f) << c.name;
    EXPECT_GE(c.nitroSpeedKmh, 180.0f) << c.name;
    EXPECT_LE(c.nitroSpeedKmh, 250.0f) << c.name;
    EXPECT_GE(c.engineTorque, 20000.0f) << c.name;
    EXPECT_LE(c.engineTorque, 28000.0f) << c.name;
    EXPECT_GE(c.steerAngleDeg, 32.0f) << c.name;
    EXPECT_LE(c.steerAngleDeg, 50.0f) << c.name;
    EXPECT_EQ(c.setup.wheels.size(), 4u) << c.name;
  }
  EXPECT_EQ(names.size(), cars.size());
  EXPECT_EQ(paints.size(), cars.size());
  // Looks at each pair once, 45 pairs for ten cars. Two cars may share a size or a mass, but not
  // both.
  for (std::size_t i = 0; i < cars.size(); ++i)
    for (std::size_t j = i + 1; j < cars.size(); ++j)
      EXPECT_TRUE(cars[i].bodySize != cars[j].bodySize || cars[i].mass != cars[j].mass)
          << cars[i].name << " and " << cars[j].name << " would look and drive alike";
}

TEST(VehicleCarSpecs, BadDataNamesTheFileAndTheField) {
  const std::string good = R"({"name":"X","colour":"#102030","paintMaterialIndex":0,"bodySize":[1.8,0.7,4],
    "mass":1000,"centerOfMassHeight":-0.3,"wheelRadius":0.3,"wheels":[[-1,-0.3,1],[1,-0.3,1],[-1,-0.3,-1],[1,-0.3,-1]],
    "suspension":{"restLength":0.3,"travel":0.2,"stiffness":28,"compression":0.3,"relaxation":0.45},
    "grip":2,"chaseDistance":6,"maxSpeedKmh":120,"nitroSpeedKmh":200,"engineTorque":22000,"steerAngleDeg":40})";
  // Proves the base text is valid first, so that a refusal below can only come from the one edit
  // made there.
  ASSERT_NO_THROW(parseCarSpecs(R"({"cars":[)" + good + "]}", "cars.json"));
  struct Case {
    std::string from, to, expected;
  };
  // Each row makes one edit to the valid text. Removing a field takes its comma along, so the rest
  // stays valid JSON. The wheel row includes the bracket that closes the list, which picks out the
  // fourth wheel, index 3. The last row breaks the outer brace, so there is no field to name and
  // only the file name is expected.
  for (const Case& c : std::vector<Case>{
           {R"("mass":1000,)", "", "cars.json: cars[0].mass: missing (expected a number)"},
           {R"("centerOfMassHeight":-0.3,)", "", "cars.json: cars[0].centerOfMassHeight: missing (expected a number)"},
           {R"("#102030")", R"("red")", "cars.json: cars[0].colour: expected a colour"},
           {R"("stiffness":28)", R"("stiffness":"soft")", "cars.json: cars[0].suspension.stiffness: expected a number"},
           {R"([1,-0.3,-1]])", R"([1,-0.3]])", "cars.json: cars[0].wheels[3]: expected an array of three numbers"},
           {R"("grip":2)", R"("grip":-2)", "cars.json: cars[0].grip: expected a number from 0.3 to 10, found -2"},
           {R"("name":"X",)", R"("name":"X","body":"tank",)", "cars.json: cars[0].body: expected one of coupe, van"},
           {R"("name":"X",)", R"("name":"X","spoiler":"yes",)", "cars.json: cars[0].spoiler: expected true or false"},
           {R"("name":"X",)", R"("name":"X","accent":"#12345",)", "cars.json: cars[0].accent: expected a colour"},
           {"{", "[", "cars.json: "},
       }) {
    std::string doc = R"({"cars":[)" + good + "]}";
    // Replaces the first match only. The text to find must occur in the document, or replace
    // throws std::out_of_range and the test fails; keep the rows in step with the base text.
    doc.replace(doc.find(c.from), c.from.size(), c.to);
    try {
      parseCarSpecs(doc, "cars.json");
      ADD_FAILURE() << "accepted: " << c.expected;
    } catch (const CarDataError& e) {
      // Looks for the expected text anywhere in the message, so a row may give just its beginning.
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(loadCarSpecs("/nonexistent/cars.json"), CarDataError);
}

TEST(VehiclePlayerDriver, EveryInputWritesTheControlRecord) {
  struct Case {
    const char* name;
    std::function<void(Input&, PlayerDriver&, VehicleSettings&, BoostInput&)> set;
    CarControls want;
  };
  // The wanted records list throttle, brake, steer, boost and handbrake in that order, and fields
  // left out keep their defaults. Left is negative steer. The tilt rows form a pair: 0.2 on x does
  // nothing while the setting is off and gives a steer of 0.5 once it is on.
  std::vector<Case> cases = {
      {"nothing", [](auto&, auto&, auto&, auto&) {}, {}},
      {"up arrow", [](Input& i, auto&, auto&, auto&) { i.setKey("Up", true); }, {1, 0, 0}},
      {"W and D", [](Input& i, auto&, auto&, auto&) { i.setKey("W", true), i.setKey("D", true); }, {1, 0, 1}},
      {"S brakes", [](Input& i, auto&, auto&, auto&) { i.setKey("S", true); }, {0, 1, 0}},
      {"left button", [](auto&, PlayerDriver& p, auto&, auto&) { p.leftPressed = true; }, {0, 0, -1}},
      {"pedal button", [](auto&, PlayerDriver& p, auto&, auto&) { p.pedalPressed = true; }, {1, 0, 0}},
      {"gamepad",
       [](Input& i, auto&, auto&, auto&) { i.gamepadSteer = 0.5f, i.gamepadThrottle = 0.7f; },
       {0.7f, 0, 0.5f}},
      {"tilt ignored when off", [](Input& i, auto&, auto&, auto&) { i.acceleration.x = 0.2f; }, {}},
      {"tilt",
       [](Input& i, auto&, VehicleSettings& s, auto&) { s.tiltSteering = true, i.acceleration.x = 0.2f; },
       {0, 0, 0.5f}},
      {"wheel",
       [](auto&, PlayerDriver& p, VehicleSettings& s, auto&) { s.steeringWheel = true, p.wheelValue = -0.4f; },
       {0, 0, -0.4f}},
      {"boost button", [](auto&, auto&, auto&, BoostInput& b) { b.press(); }, {0, 0, 0, true}},
      {"space", [](Input& i, auto&, auto&, auto&) { i.setKey("Space", true); }, {0, 0, 0, false, true}},
  };
  for (const Case& c : cases) {
    // A new track for each row, so a held key or a changed setting cannot leak into the next one.
    vehicletest::FlatTrack t;
    auto input = std::make_shared<Input>();
    t.rt.setService<Input>(input);
    auto& driver = t.car->addComponent<PlayerDriver>();
    // The boost input sits on an object of its own, not on the car, and its press must still reach
    // the car's record.
    auto& boost = t.rt.createObject("BoostButton").addComponent<BoostInput>();
    c.set(*input, driver, VehicleSettings::of(t.rt), boost);
    t.rt.tick();
    const CarControls& got = t.ctl->controls();
    EXPECT_FLOAT_EQ(got.throttle, c.want.throttle) << c.name;
    EXPECT_FLOAT_EQ(got.brake, c.want.brake) << c.name;
    EXPECT_NEAR(got.steer, c.want.steer, 1e-5f) << c.name;
    EXPECT_EQ(got.boost, c.want.boost) << c.name;
    EXPECT_EQ(got.handbrake, c.want.handbrake) << c.name;
  }
}

TEST(VehicleChaseCamera, FollowsAtTheCarsDistanceAndEasesToANewOne) {
  vehicletest::FlatTrack t(1);
  auto& cam = t.rt.createObject("Camera").addComponent<ChaseCamera>();
  cam.setTarget(t.car);
  // The distance is taken from the car's spec as soon as the target is set, before any frame has
  // run.
  EXPECT_FLOAT_EQ(cam.distance, vehicletest::specs()[1].chaseDistance);
  t.ctl->controls().throttle = 1.0f;
  t.rt.runSeconds(4.0);
  EXPECT_NEAR(cam.currentDistance(), cam.distance, 0.5f) << "speed adds no lag";
  EXPECT_GT(cam.transform().forward().z, 0.9f) << "it looks ahead along the car";
  cam.setDistance(12.0f);
  t.rt.tick();
  // One frame after the change the camera must still be nearer than 11, while three more seconds
  // must bring it within half a metre of 12.
  EXPECT_LT(cam.currentDistance(), 11.0f) << "it eases, not jumps";
  t.rt.runSeconds(3.0);
  EXPECT_NEAR(cam.currentDistance(), 12.0f, 0.5f);
}

}  // namespace
