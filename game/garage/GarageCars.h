// The ten cars of assets/cars.json as the garage shows them: in garage order,
// one per slot, so the showroom's models and names are the cars the road
// drives. Loaded once at start-up into a Runtime service. The scene builders
// park the cars and light the showroom with the helpers below.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/vehicle/CarSpec.h"

namespace engine {
class GameObject;
class Runtime;
class Transform;
}  // namespace engine

namespace game {

struct GarageCars {
  std::vector<engine::CarSpec> cars;

  // Throws engine::CarDataError naming the file, also when it does not hold one car per garage slot.
  static GarageCars load(const std::filesystem::path& file);
};

// The cars the app handed its runtime (the asset folder's cars.json when it handed none).
const GarageCars& garageCars(const engine::Runtime& rt);

// Car `slot` parked (the looks only, nothing simulates) under `parent`, named as
// in cars.json, its tyres on the floor point `floor` of the parent's space.
engine::GameObject& parkGarageCar(engine::Runtime& rt, int slot, engine::Transform& parent, glm::vec3 floor = {});

// A lit studio for a fixed showroom camera: the key light from above the
// camera's shoulder, with shadows, and a bright ambient fill for the current
// scene, so every car's paint reads on the sides the camera sees.
engine::GameObject& lightShowroom(engine::Runtime& rt, const std::string& lightName, const engine::Transform& camera);

}  // namespace game
