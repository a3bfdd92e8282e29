/*
 * Checks that the garage's carousel is a faithful picture of cars.json, and that a list of the
 * wrong length is refused. The first test loads the Main scene and walks the slots, comparing each
 * loaded spec with the texts on screen and with the parked model found by the spec's name. The
 * second damages a temporary copy of the assets, then tries the loader alone and a whole headless
 * start on it. The tests share no state.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/HeadlessRunner.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/CarVisual.h"
#include "game/garage/GarageCars.h"
#include "game/state/GarageSettings.h"
#include "tests/support/Harness.h"

namespace {

TEST(GarageCars, TheShowroomShowsTheCarsOfCarsJsonParkedUnderTheirNames) {
  testkit::Harness h("Main");
  h.frames(2);
  const auto& cars = game::garageCars(h.rt()).cars;
  // This stops the test before the loop indexes the list by slot number, which would run past the
  // end of a shorter one.
  ASSERT_EQ(cars.size(), std::size_t(game::GarageSettings::kCars));
  for (int i = 0; i < game::GarageSettings::kCars; ++i) {
    const engine::CarSpec& spec = cars[std::size_t(i)];
    SCOPED_TRACE(spec.name);
    EXPECT_EQ(h.text("CarName" + std::to_string(i)), spec.name) << "name plate";
    engine::GameObject* button = h.findAny("CarButton" + std::to_string(i));
    ASSERT_NE(button, nullptr);
    auto* label = button->getComponentInChildren<engine::Text>(true);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, spec.name) << "strip button";

    engine::GameObject* car = h.findAny(spec.name);
    ASSERT_NE(car, nullptr) << "the carousel's car is named as in cars.json";
    EXPECT_EQ(car->transform().parent(), &h.findAny("CarParent")->transform());
    EXPECT_EQ(car->getComponent<engine::Rigidbody>(), nullptr) << "the garage does not simulate";
    EXPECT_EQ(car->getComponent<engine::CarController>(), nullptr);
    auto* vis = car->getComponent<engine::CarVisual>();
    ASSERT_TRUE(vis && vis->body);
    auto* body = vis->body->getComponent<engine::MeshRenderer>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->materials.at(std::size_t(spec.paintMaterialIndex)).color, spec.colour);
  }
}

TEST(GarageCars, ACarsFileWithoutOneCarPerSlotStopsStartUp) {
  testkit::TempDir assets, data;
  std::filesystem::copy(STUNTLINE_SOURCE_DIR "/assets", assets.path(), std::filesystem::copy_options::recursive);
  nlohmann::json j = nlohmann::json::parse(std::ifstream(assets.path() / "cars.json"));
  // Only the count is made wrong; what remains is still well-formed JSON with usable cars. The
  // file was read completely before the next line opens the same path for writing, which empties
  // it.
  j["cars"].erase(9);
  std::ofstream(assets.path() / "cars.json") << j.dump(2);
  EXPECT_THROW(game::GarageCars::load(assets.path() / "cars.json"), engine::CarDataError);
  app::AppOptions o;
  o.headless = true;
  o.assetDir = assets.path();
  o.dataDir = data.path();
  o.seconds = 1;
  // The same error must end a real start as exit code 2 instead of escaping as an exception. The
  // one-second limit is set for the run in case start-up gets through.
  EXPECT_EQ(app::runHeadless(o), 2);
}

}  // namespace
