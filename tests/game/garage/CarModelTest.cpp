// The one car model: stored values that cannot be driven fall back to the
// table's first-run value with one line naming the key; every stat's steps
// move the figure it stands for; and the level and free-drive starts give
// the car exactly the model's settings, for cars across the garage.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/vehicle/CarController.h"
#include "game/freedrive/freeModeController.h"
#include "game/garage/CarFigures.h"
#include "game/garage/CarModel.h"
#include "game/race/GamePlayController.h"
#include "game/state/GarageSettings.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"
#include "tests/support/ShippedData.h"

namespace {
using namespace game;
using testkit::Harness;
using testkit::HarnessOptions;
using testkit::shippedCars;
using testkit::shippedUpgrades;

TEST(CarModel, UndrivableStoredValuesUseTheFirstRunValueWithOneLineNamingTheKey) {
  struct Row {
    const char* what;
    Stat stat;
    float stored;
    const char* line;  // the error line's key, or nullptr for a value the car drives with
  };
  const Row rows[] = {
      {"zero speed", Stat::Speed, 0.0f, "\"speed3\" holds 0"},
      {"negative torque", Stat::Accel, -20.0f, "\"accel3\" holds -20"},
      {"not a number", Stat::Steering, std::nanf(""), "\"steering3\" holds nan"},
      {"above the table", Stat::Nitro, 900.0f, "\"Nitro3\" holds 900"},
      {"below the table", Stat::Steering, 5.0f, "\"steering3\" holds 5"},
      {"a bought value", Stat::Speed, 130.0f, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Harness h(HarnessOptions{testkit::kQuietScene, {}, {}});
    Prefs p = h.prefs();
    const UpgradeValues first = tableValues(shippedUpgrades(), 3);
    for (int s = 0; s < kStats; ++s) {
      const StatKeys& k = statKeys(Stat(s));
      const float v = Stat(s) == row.stat ? row.stored : first.of(Stat(s));
      if (k.floatValue)
        p.set(k.floatValueKey(3), v);
      else
        p.set(k.intValue(3), int32_t(v));
    }
    testkit::LogCapture log;
    if (row.line) log.expectError(row.line);
    const UpgradeValues got = storedValues(h.prefs(), shippedUpgrades(), 3);
    EXPECT_FLOAT_EQ(got.of(row.stat), row.line ? first.of(row.stat) : row.stored);
    int lines = 0;
    for (const std::string& l : log.lines()) lines += l.find("car model:") != std::string::npos;
    EXPECT_EQ(lines, row.line ? 1 : 0);
  }
}

TEST(CarModel, EachStatsStepsMoveItsOwnFigure) {
  for (int car : {0, 4, 9}) {
    SCOPED_TRACE("car " + std::to_string(car));
    const CarModel stock = carModel(shippedCars(), shippedUpgrades(), car, tableValues(shippedUpgrades(), car));
    auto with = [&](Stat s) {
      std::array<int, kStats> steps{};
      steps[std::size_t(s)] = kPurchases;
      return carModel(shippedCars(), shippedUpgrades(), car, tableValues(shippedUpgrades(), car, steps));
    };
    EXPECT_GT(with(Stat::Speed).topSpeedKmh, stock.topSpeedKmh + 30.0f);
    EXPECT_LT(with(Stat::Accel).zeroTo100, stock.zeroTo100 * 0.8f);
    EXPECT_GT(with(Stat::Steering).gripG, stock.gripG * 1.2f);
    EXPECT_GT(with(Stat::Nitro).boostTopKmh, stock.boostTopKmh);
    // The car's own top speed is what full throttle reaches (a car may run a little past its stored
    // value, never short of it), and the nitro goes beyond it.
    EXPECT_NEAR(stock.topSpeedKmh, stock.maxSpeedKmh, 1.0f);
    EXPECT_GE(stock.maxSpeedKmh, stock.values.speed);
    EXPECT_LE(stock.maxSpeedKmh, stock.values.speed * 1.05f);
    EXPECT_GT(stock.boostTopKmh, stock.topSpeedKmh + 40.0f);
    EXPECT_GT(stock.zeroTo100, 0.0f) << "every car reaches 100 km/h";
    // The steering limit grows with the stored angle at every speed.
    engine::CarController a, b;
    stock.apply(a);
    with(Stat::Steering).apply(b);
    for (float kmh : {10.0f, 40.0f, 80.0f, 120.0f}) EXPECT_GT(b.steerLimitDegAt(kmh), a.steerLimitDegAt(kmh)) << kmh;
  }
}

// A handling purchase buys grip even where the table keeps the angle (car 0's first step stays at
// 32 degrees, car 7's third at 45), for every car and step, as the store counts them; a step count
// the stored angle does not belong to is not trusted.
TEST(CarModel, EveryHandlingStepIsARealChange) {
  for (int car = 0; car < GarageSettings::kCars; ++car)
    for (int n = 1; n <= kPurchases; ++n) {
      SCOPED_TRACE("car " + std::to_string(car) + ", step " + std::to_string(n));
      auto stored = [&](int steps) {
        Harness h(HarnessOptions{testkit::kQuietScene, {}, {}});
        Prefs p = h.prefs();
        std::array<int, kStats> all{};
        all[std::size_t(Stat::Steering)] = steps;
        const UpgradeValues v = tableValues(shippedUpgrades(), car, all);
        for (int s = 0; s < kStats; ++s) {
          const StatKeys& k = statKeys(Stat(s));
          if (k.floatValue)
            p.set(k.floatValueKey(car), v.of(Stat(s)));
          else
            p.set(k.intValue(car), int32_t(v.of(Stat(s))));
          p.set(k.step(car), all[std::size_t(s)]);
        }
        return carModel(shippedCars(), shippedUpgrades(), car, storedValues(p, shippedUpgrades(), car));
      };
      EXPECT_GT(stored(n).gripG, stored(n - 1).gripG);
    }
  Harness h(HarnessOptions{testkit::kQuietScene, {}, {}});
  Prefs p = h.prefs();
  const UpgradeValues first = tableValues(shippedUpgrades(), 0);
  p.set(keys::steering(0), first.steering);
  p.set(statKeys(Stat::Steering).step(0), 3);  // step 3 is 40 degrees, not 32
  EXPECT_EQ(storedValues(p, shippedUpgrades(), 0).steeringSteps, -1);
}

TEST(CarModel, LevelAndFreeDriveStartTheCarWithTheModelsSettings) {
  struct Row {
    int car;
    std::array<int, kStats> steps;
  };
  const Row rows[] = {{0, {0, 0, 0, 0}}, {2, {1, 2, 3, 4}}, {5, {4, 0, 2, 1}}, {9, {4, 4, 4, 4}}};
  for (const Row& row : rows)
    for (const char* scene : {"LevelsScene", "FreeMode"}) {
      SCOPED_TRACE(std::string(scene) + ", car " + std::to_string(row.car));
      const UpgradeValues v = tableValues(shippedUpgrades(), row.car, row.steps);
      Harness h(HarnessOptions{scene,
                               {},
                               [&](Prefs p) {
                                 p.set(keys::TutStates, 16);
                                 p.set(keys::vehical, row.car);
                                 p.set(keys::speed(row.car), int32_t(v.speed));
                                 p.set(keys::Nitro(row.car), int32_t(v.nitro));
                                 p.set(keys::accel(row.car), int32_t(v.accel));
                                 p.set(keys::steering(row.car), v.steering);
                                 // The garage counts its purchases beside the values.
                                 for (int i = 0; i < kStats; ++i)
                                   p.set(statKeys(Stat(i)).step(row.car), row.steps[std::size_t(i)]);
                               },
                               {},
                               "off"});
      h.frames(2);
      engine::GameObject* car =
          std::string(scene) == "FreeMode"
              ? (freeModeController::instance() ? freeModeController::instance()->car.get() : nullptr)
              : (GamePlayController::instance() ? GamePlayController::instance()->car.get() : nullptr);
      ASSERT_NE(car, nullptr);
      const auto& cc = *car->getComponent<engine::CarController>();
      const CarModel m = carModel(shippedCars(), shippedUpgrades(), row.car, v);
      EXPECT_FLOAT_EQ(cc.maxSpeedKmh, m.maxSpeedKmh);
      EXPECT_FLOAT_EQ(cc.engineTorque, m.engineTorque);
      EXPECT_FLOAT_EQ(cc.steerAngleDeg, m.steerAngleDeg);
      EXPECT_FLOAT_EQ(cc.cornerAccel, m.cornerAccel);
      EXPECT_FLOAT_EQ(cc.setup.grip, m.grip);
    }
}

}  // namespace

namespace {

TEST(CarModel, TheGarageShowsTheModelsFiguresAndAStarCarsNeeds) {
  Harness h(HarnessOptions{"Main", {}, [](Prefs p) {
                             p.set(keys::Score, 0);
                             p.set(keys::earn, 2000);
                             p.set(keys::TutStates, 16);
                           }});
  h.frames(2);
  h.press("Play");
  h.press("Upgrade");
  h.frames(1);
  const CarModel before = carModel(shippedCars(), shippedUpgrades(), 0, storedValues(h.prefs(), shippedUpgrades(), 0));
  EXPECT_EQ(h.text("UpgradeRowFigurespeed0"), statFigure(before, Stat::Speed));
  EXPECT_EQ(h.text("UpgradeRowFigureaccelarator0"), statFigure(before, Stat::Accel));
  EXPECT_EQ(h.text("StatsCharacter0"), characterLine(before));
  h.press("speed");
  h.press("UpgradedOk");
  h.frames(1);
  const CarModel after = carModel(shippedCars(), shippedUpgrades(), 0, storedValues(h.prefs(), shippedUpgrades(), 0));
  EXPECT_GT(after.topSpeedKmh, before.topSpeedKmh + 5.0f);
  EXPECT_EQ(h.text("UpgradeRowFigurespeed0"), statFigure(after, Stat::Speed)) << "a purchase shows at once";
  h.press("ExitUpgradePanel");
  struct Row {
    int car;
    const char* need;
  };
  for (const Row& r : {Row{2, "NEEDS 20 STARS + 3000 COINS"}, Row{4, "NEEDS 50 STARS + 8000 COINS"}}) {
    h.press("CarButton" + std::to_string(r.car));
    EXPECT_TRUE(h.active("CarStarNeed"));
    EXPECT_EQ(h.text("CarStarNeed"), r.need);
  }
}

}  // namespace
