// The shipped data tables, read once from the source tree's assets: what every harness app loads
// and hands its runtime, for checks that have no app at hand.
#pragma once
#include "game/garage/GarageCars.h"
#include "game/services/ServicesSettings.h"
#include "game/state/GameSettings.h"
#include "game/state/GarageSettings.h"
#include "game/state/UpgradeTables.h"

namespace testkit {

inline const game::UpgradeTables& shippedUpgrades() {
  static const game::UpgradeTables t = game::UpgradeTables::load(STUNTLINE_SOURCE_DIR "/assets/upgrades.json");
  return t;
}
inline const game::GarageCars& shippedCars() {
  static const game::GarageCars c = game::GarageCars::load(STUNTLINE_SOURCE_DIR "/assets/cars.json");
  return c;
}
inline const game::ServicesSettings& shippedServices() {
  static const game::ServicesSettings s = game::ServicesSettings::load(STUNTLINE_SOURCE_DIR "/assets/services.json");
  return s;
}

inline const game::GarageSettings& shippedGarage() {
  static const game::GarageSettings g =
      game::GarageSettings::fromSettings(game::GameSettings::load(STUNTLINE_SOURCE_DIR "/assets/game_settings.json"));
  return g;
}

}  // namespace testkit
