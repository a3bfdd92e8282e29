// The ten cars of assets/cars.json as the garage shows them: in garage order,
// one per slot, so the showroom's models and names are the cars the road
// drives. Loaded once at start-up into a Runtime service; no objects built here.
#pragma once
#include <filesystem>
#include <vector>

#include "engine/vehicle/CarSpec.h"

namespace game {

struct GarageCars {
  std::vector<engine::CarSpec> cars;

  // Throws engine::CarDataError naming the file, also when it does not hold one car per garage slot.
  static GarageCars load(const std::filesystem::path& file);
};

// The running app's cars (the source tree's cars.json when the app set none).
const GarageCars& garageCars();

}  // namespace game
