// One car template as the designers tune it in assets/cars.json, and the
// loader for that file. Bad data stops the load with an error that names
// the file and the field; nothing here builds objects (see CarFactory).
#pragma once
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/vehicle/CarController.h"

namespace engine {

// The silhouette CarMeshes builds for a car; cars.json names them in lower case.
enum class CarBodyStyle { Coupe, Van, Sports, Hatch, Buggy, Muscle, Rally, Pickup, Wedge, Micro };
const char* carBodyStyleName(CarBodyStyle style);
std::optional<CarBodyStyle> carBodyStyleFromName(const std::string& name);

struct CarSpec {
  std::string name;
  glm::vec3 bodySize{1.8f, 0.7f, 4.0f};
  float mass = 1200.0f;
  float centerOfMassHeight = -0.3f;  // below the body's centre keeps it on its wheels
  float airLevelling = 4.0f;         // how hard the body rights itself in flight (rad/s^2 per radian)
  VehicleSetup setup;
  int paintMaterialIndex = 0;
  float chaseDistance = 6.0f;
  glm::vec3 colour{0.8f, 0.1f, 0.1f};
  float maxSpeedKmh = 120.0f;
  float nitroSpeedKmh = 200.0f;
  float engineTorque = 22000.0f;
  float steerAngleDeg = 40.0f;
  // Looks only: the physics never reads these.
  CarBodyStyle body = CarBodyStyle::Coupe;
  std::optional<bool> spoiler;           // unset: whatever the body style usually has
  glm::vec3 accent{0.78f, 0.8f, 0.84f};  // rims, stripes, wings
};

class CarDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Ten cars take about 6 KB; a larger file is not ours.
inline constexpr std::size_t kMaxCarsFileBytes = 256 * 1024;
// A body has a handful of materials; the paint's index sizes the list.
inline constexpr int kMaxPaintMaterialIndex = 15;

// Throws CarDataError ("<file>: cars[3].mass: expected a number > 0").
std::vector<CarSpec> loadCarSpecs(const std::filesystem::path& file);
std::vector<CarSpec> parseCarSpecs(const std::string& json, const std::string& fileName);

}  // namespace engine
