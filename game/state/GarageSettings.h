// The garage's tuning from the "garage" section of assets/game_settings.json:
// coin prices of the ten cars, star prices of the three star cars, the
// carousel z and name-strip x that show each car, and the carousel speed.
// Parsed once at start-up into a Runtime service; the Main scene builder
// hands the values to the showroom. It never touches the store.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class Runtime;
}

namespace game {

class GameSettings;

struct GarageSettings {
  static constexpr int kCars = 10;
  static constexpr int kStarCars = 3;
  // Star cars 2, 4 and 7 need at least this many stars before their price is taken.
  static constexpr std::array<int32_t, kStarCars> kStarRequirement{20, 50, 75};

  // Kept as the designers wrote them (the showroom parses them when buying).
  std::array<std::string, kCars> price;
  std::array<std::string, kStarCars> CarStars;
  std::array<float, kCars> carouselZ{};
  std::array<float, kCars> stripX{};
  float speed = 40.0f;

  // Throws SettingsError naming the file and the field that is wrong.
  static GarageSettings fromSettings(const GameSettings& s);
  // The section as shipped, for runs with no settings file (a stray unit test).
  static GarageSettings defaults();
};

// A price text as a whole number of coins or stars: decimal digits only, at
// most 9 of them (so any sum of prices stays inside 32 bits); nothing else.
std::optional<int32_t> parsePrice(const std::string& text);

// The garage settings the app handed its runtime (defaults when it handed none).
const GarageSettings& garageSettings(const engine::Runtime& rt);

}  // namespace game
