#include "game/garage/GarageCars.h"

#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Runtime.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/RenderSettings.h"
#include "engine/vehicle/CarFactory.h"
#include "game/state/AssetFolder.h"
#include "game/state/GarageSettings.h"

namespace game {

GarageCars GarageCars::load(const std::filesystem::path& file) {
  GarageCars g{engine::loadCarSpecs(file)};
  if (g.cars.size() != std::size_t(GarageSettings::kCars))
    throw engine::CarDataError(file.string() + ": cars: expected " + std::to_string(GarageSettings::kCars) +
                               " cars, one per garage slot, found " + std::to_string(g.cars.size()));
  return g;
}

const GarageCars& garageCars(const engine::Runtime& rt) {
  if (auto* g = rt.service<GarageCars>()) return *g;
  static const GarageCars d = GarageCars::load(assetFolder() / "cars.json");
  return d;
}

engine::GameObject& parkGarageCar(engine::Runtime& rt, int slot, engine::Transform& parent, glm::vec3 floor) {
  const engine::CarSpec& spec = garageCars(rt).cars.at(std::size_t(slot));
  auto& car = engine::buildParkedCar(rt, spec, &parent);
  car.transform().localPosition = floor + glm::vec3(0, engine::parkedCarLift(spec), 0);
  return car;
}

engine::GameObject& lightShowroom(engine::Runtime& rt, const std::string& lightName, const engine::Transform& camera) {
  const glm::vec3 up{0, 1, 0};
  glm::vec3 fwd = camera.rotation() * glm::vec3(0, 0, 1);
  fwd.y = 0;
  fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : glm::vec3(0, 0, 1);
  const glm::vec3 right = glm::cross(fwd, up);  // the screen's right, as the camera's view has it
  // From behind the camera's left shoulder and above: the flanks and roofs the camera sees take
  // the light, and the soft shadow falls on the floor behind the car.
  const glm::vec3 toLight = glm::normalize(-fwd * 0.8f + up * 0.72f - right * 0.35f);
  auto& key = rt.createObject(lightName);
  key.transform().localRotation = glm::quatLookAtLH(-toLight, up);
  auto& light = key.addComponent<engine::DirectionalLight>();
  light.intensity = 0.95f;
  light.color = {1.0f, 0.98f, 0.94f};
  light.shadows = true;
  // The fill: a studio lights from every side, so the faces the key misses keep their colour.
  if (auto* rs = rt.service<engine::RenderSettings>()) {
    rs->ambientColor = {0.8f, 0.82f, 0.88f};
    rs->ambientIntensity = 0.62f;
  }
  return key;
}

}  // namespace game
