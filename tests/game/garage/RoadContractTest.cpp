// The garage's purchases and paint on the road: a car started after buying
// drives with the bought top speed, nitro and colour; missing or unusable
// stored values never leave the car unable to move.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/HeadlessRunner.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/vehicle/CarFactory.h"
#include "engine/vehicle/CarVisual.h"
#include "engine/vehicle/ScriptedDriver.h"
#include "game/garage/CarModel.h"
#include "game/garage/CarPaint.h"
#include "game/garage/GarageCars.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"

namespace {
using testkit::Harness;
using testkit::HarnessOptions;
namespace keys = game::keys;

// A started car on a long flat road, as a level start sets it up.
struct Road {
  // These pointers belong to the runtime's scene, so a Road is usable only while its harness
  // lives.
  engine::GameObject* car = nullptr;
  engine::CarController* ctl = nullptr;
  engine::ScriptedDriver* driver = nullptr;
  // v picks the body and spec, but the settings come from the selected car in the store, so both
  // must name the same car. Test 2 therefore stores 1 as the selection before building car 1.
  Road(engine::Runtime& rt, int v) {
    // Installs a physics world only if the scene did not bring one.
    if (!rt.service<engine::PhysicsWorld>()) engine::PhysicsWorld::install(rt);
    auto& road = rt.createObject("TestRoad");
    // The box is 1 high and centred at -0.5, so its top lies at height 0. Along z it reaches from
    // -100 to 5900, more than both drives of the first test use: 30 s at 120 km/h is 1000 m, and
    // the nitro run starts where that one ended.
    road.transform().setPosition({0, -0.5f, 2900});
    road.addComponent<engine::BoxCollider>().size = {40, 1, 6000};
    const auto& spec = game::garageCars(rt).cars[std::size_t(v)];
    car = &engine::buildCar(rt, spec);
    car->transform().setPosition({0, 0.8f, 0});
    ctl = car->getComponent<engine::CarController>();
    driver = &car->addComponent<engine::ScriptedDriver>();
    // Must follow buildCar, since it replaces settings the controller got from the car's spec.
    game::selectedCarModel(rt).apply(*ctl);
    game::addCarColorChanger(*car, spec);
  }
  // Full throttle for `seconds`, with or without the nitro held; the top speed reached.
  float drive(engine::Runtime& rt, double seconds, bool boost) {
    const game::CarModel m = game::selectedCarModel(rt);
    // The settings are applied once and stay on the controller afterwards, so a nitro run leaves
    // the nitro's limits in place until apply is called.
    if (boost)
      m.applyNitro(*ctl);
    else
      m.apply(*ctl);
    engine::CarControls c;
    c.throttle = 1.0f;
    driver->steps = {{0.0, c}};
    driver->start();
    float top = 0;
    // When a tick reports no elapsed time, 1/60 s is counted instead, so the loop always ends.
    for (double t = 0; t<seconds; t += rt.time().deltaTime> 0 ? rt.time().deltaTime : 1.0 / 60) {
      rt.tick();
      top = std::max(top, ctl->speedKmh());
    }
    // This is the highest speed seen, not the last. A second drive starts at the speed the first
    // one left, so that speed counts too.
    return top;
  }
  glm::vec3 paint() const {
    auto* vis = car->getComponent<engine::CarVisual>();
    // The slot is looked up in car 0's spec, so this is meant for a Road built with car 0.
    const auto& spec = game::garageCars(car->runtime()).cars[0];
    return vis->body.get()->getComponent<engine::MeshRenderer>()->materials[std::size_t(spec.paintMaterialIndex)].color;
  }
};
}  // namespace

TEST(RoadContract, TheNextStartDrivesWithWhatTheGarageBoughtAndPainted) {
  // Declared outside the block so that the folder outlives both harnesses. The first one is
  // destroyed at the end of the block, before the second opens what it saved.
  testkit::TempDir data;
  {
    HarnessOptions o{"Main", data.path(), [](game::Prefs p) {
                       p.set(keys::Score, 0);
                       p.set(keys::earn, 2000);
                       p.set(keys::TutStates, 16);
                     }};
    Harness h(o);
    h.frames(2);
    h.press("Play");
    h.press("Upgrade");
    h.frames(1);
    h.press("speed");
    h.press("UpgradedOk");
    h.press("speed");
    h.press("UpgradedOk");
    h.press("nitro");
    h.press("UpgradedOk");
    h.press("PaintSwatch0");
    h.frames(2);
    // The three purchases cost 1300 together and leave 700.
    EXPECT_EQ(h.prefs().get(keys::earn), 2000 - 300 - 500 - 500);
  }
  // No settings are prepared here: whatever the car drives with was read from the folder.
  Harness h(HarnessOptions{"Main", data.path(), {}});
  h.frames(1);
  Road road(h.rt(), 0);
  // The expected model is computed from the tables with two speed steps and one nitro step,
  // independently of what was stored.
  const game::CarModel bought = game::carModel(game::garageCars(h.rt()), game::upgradeTables(h.rt()), 0,
                                               game::tableValues(game::upgradeTables(h.rt()), 0, {2, 1, 0, 0}));
  EXPECT_FLOAT_EQ(road.ctl->maxSpeedKmh, 120.0f);  // the car's own is 130
  EXPECT_GT(bought.boostMaxSpeedKmh, 185.0f) << "the nitro step's 185 and the steps' own reach";
  EXPECT_FLOAT_EQ(road.ctl->engineTorque, bought.engineTorque);
  EXPECT_FLOAT_EQ(road.ctl->steerAngleDeg, 32.0f);
  h.frames(1);
  // PaintSwatch0 is #E53935; its red and green bytes are compared.
  EXPECT_NEAR(road.paint().r, 0xE5 / 255.0f, 1e-4f);
  EXPECT_NEAR(road.paint().g, 0x39 / 255.0f, 1e-4f);

  const float top = road.drive(h.rt(), 30, false);
  EXPECT_GT(top, 118.0f);
  EXPECT_LE(top, 121.0f);
  const float boosted = road.drive(h.rt(), 20, true);
  // The limits are tied to the model's boosted top speed, so the car must come close to it and may
  // pass it by 1 km/h at most.
  EXPECT_GT(boosted, bought.boostMaxSpeedKmh - 3.0f) << "the nitro reaches its own top speed";
  EXPECT_LE(boosted, bought.boostMaxSpeedKmh + 1.0f);
  bought.apply(*road.ctl);  // the release
  EXPECT_FLOAT_EQ(road.ctl->maxSpeedKmh, 120.0f);
}

TEST(RoadContract, UnusableStoredValuesKeepTheCarsOwn) {
  Harness h(HarnessOptions{"Main", {}, [](game::Prefs p) {
                             p.set(keys::Score, 0);
                             p.set(keys::vehical, 1);
                           }});
  h.frames(1);
  auto p = h.prefs();
  // Three kinds of unusable value: zero, negative and not a number. The last needs a check of its
  // own, because every ordering comparison with it is false.
  p.set(keys::speed(1), 0);
  p.set(keys::accel(1), -20);
  p.set(keys::steering(1), std::nanf(""));
  // Announced before the Road is built, because its constructor reads the stored values and so
  // logs these lines.
  h.log().expectError("\"speed1\" holds 0");
  h.log().expectError("\"accel1\" holds -20");
  h.log().expectError("\"steering1\" holds nan");
  Road road(h.rt(), 1);
  // The table's first-run values stand in: the car drives as a new one does.
  const game::CarModel first = game::carModel(game::garageCars(h.rt()), game::upgradeTables(h.rt()), 1,
                                              game::tableValues(game::upgradeTables(h.rt()), 1));
  EXPECT_FLOAT_EQ(road.ctl->maxSpeedKmh, first.maxSpeedKmh);
  EXPECT_FLOAT_EQ(road.ctl->engineTorque, first.engineTorque);
  EXPECT_FLOAT_EQ(road.ctl->steerAngleDeg, first.steerAngleDeg);
  // Equal settings alone would not show that the car can drive, so it must also pass 60 km/h
  // within ten seconds.
  EXPECT_GT(road.drive(h.rt(), 10, false), 60.0f) << "the car moves";
}

TEST(RoadContract, AHeadlessRunBuysPaintsAndDrivesOn) {
  testkit::TempDir data;
  app::AppOptions o;
  o.headless = true;
  o.dataDir = data.path();
  o.assetDir = STUNTLINE_SOURCE_DIR "/assets";
  o.script = STUNTLINE_SOURCE_DIR "/tests/data/garage_upgrade.script";
  o.dumpState = (data.path() / "state.json").string();
  testkit::LogCapture log;  // each failed check of the script is an error line
  // Stops here if the run failed, since the state file read below is written by that run.
  ASSERT_EQ(app::runHeadless(o), 0);
  nlohmann::json dump;
  std::ifstream(o.dumpState) >> dump;
  // Ending in LevelsScene shows that the script got from the garage into a level, with the paint
  // and the single nitro step still in the store.
  EXPECT_EQ(dump["activeScene"], "LevelsScene");
  EXPECT_EQ(dump["keys"]["CarColor0"]["value"], "#E53935");
  EXPECT_EQ(dump["keys"]["NitroLevel0"]["value"], 1);
}
