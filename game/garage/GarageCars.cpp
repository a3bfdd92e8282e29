#include "game/garage/GarageCars.h"

#include <string>

#include "engine/core/Runtime.h"
#include "game/garage/GarageSettings.h"

namespace game {

GarageCars GarageCars::load(const std::filesystem::path& file) {
  GarageCars g{engine::loadCarSpecs(file)};
  if (g.cars.size() != std::size_t(GarageSettings::kCars))
    throw engine::CarDataError(file.string() + ": cars: expected " + std::to_string(GarageSettings::kCars) +
                               " cars, one per garage slot, found " + std::to_string(g.cars.size()));
  return g;
}

const GarageCars& garageCars() {
  if (auto* rt = engine::Runtime::current())
    if (auto* g = rt->service<GarageCars>()) return *g;
  static const GarageCars d = GarageCars::load(std::filesystem::path(STUNTLINE_ASSET_DIR) / "cars.json");
  return d;
}

}  // namespace game
