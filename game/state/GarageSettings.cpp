/*
 * Builds the garage's values from the settings document, or from built-in ones when the runtime
 * has no such service. fromSettings() fetches the lists through listOf() and checks their entries
 * one by one; a bad value ends the load with a SettingsError, so no half-filled result gets out.
 */
#include "game/state/GarageSettings.h"

#include "engine/core/Runtime.h"
#include "engine/io/JsonFields.h"
#include "game/state/GameSettings.h"

namespace game {

namespace {

// The exact size check is what lets fromSettings() index the list up to kCars or kStarCars without
// another test.
const nlohmann::json& listOf(const engine::JsonFields& f, const nlohmann::json& g, const char* key, std::size_t size) {
  const nlohmann::json& v = f.field(g, "garage", key, "a list of " + std::to_string(size));
  if (!v.is_array() || v.size() != size)
    f.fail(std::string("garage.") + key,
           "expected a list of " + std::to_string(size) + " entries, found " + engine::shortJson(v));
  return v;
}

std::string priceField(const engine::JsonFields& f, const nlohmann::json& v, const std::string& field) {
  // The type test comes first, because get<std::string>() throws the JSON library's own error on a
  // non-string.
  if (!v.is_string() || !parsePrice(v.get<std::string>()))
    f.fail(field, "expected a whole number of at most 9 digits in a string (\"1500\"), found " + engine::shortJson(v));
  return v.get<std::string>();
}

float numberField(const engine::JsonFields& f, const nlohmann::json& v, const std::string& field) {
  if (!v.is_number()) f.fail(field, "expected a number, found " + engine::shortJson(v));
  return v.get<float>();
}

}  // namespace

std::optional<int32_t> parsePrice(const std::string& text) {
  // Nine digits reach at most 999999999, below the int32_t limit of 2147483647, so the sum below
  // cannot overflow. Empty text, signs, spaces and decimal points give nullopt.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Moves the earlier digits up one place: "150" runs through 1, 15 and 150.
    v = v * 10 + (c - '0');
  }
  return v;
}

GarageSettings GarageSettings::fromSettings(const GameSettings& s) {
  const nlohmann::json& g = s.section("garage");
  const engine::JsonFields f(s.source, [](const std::string& m) { throw SettingsError(m); });
  GarageSettings out;
  const auto& prices = listOf(f, g, "price", kCars);
  for (int i = 0; i < kCars; ++i) out.price[i] = priceField(f, prices[i], "garage.price[" + std::to_string(i) + "]");
  const auto& stars = listOf(f, g, "CarStars", kStarCars);
  for (int i = 0; i < kStarCars; ++i) {
    const std::string field = "garage.CarStars[" + std::to_string(i) + "]";
    out.CarStars[i] = priceField(f, stars[i], field);
    // Taking more stars than the purchase requires would drive the star total below zero.
    if (*parsePrice(out.CarStars[i]) > kStarRequirement[i])
      f.fail(field, "a star price of " + out.CarStars[i] + " is above the " + std::to_string(kStarRequirement[i]) +
                        " stars the car requires");
  }
  const auto& zs = listOf(f, g, "carouselZ", kCars);
  for (int i = 0; i < kCars; ++i)
    out.carouselZ[i] = numberField(f, zs[i], "garage.carouselZ[" + std::to_string(i) + "]");
  const auto& xs = listOf(f, g, "stripX", kCars);
  for (int i = 0; i < kCars; ++i) out.stripX[i] = numberField(f, xs[i], "garage.stripX[" + std::to_string(i) + "]");
  const nlohmann::json& sp = f.field(g, "garage", "speed", "units per second above 0");
  out.speed = numberField(f, sp, "garage.speed");
  if (!(out.speed > 0.0f)) f.fail("garage.speed", "expected units per second above 0, found " + engine::shortJson(sp));
  return out;
}

GarageSettings GarageSettings::defaults() {
  GarageSettings d;
  d.price = {"0", "1500", "3000", "5000", "8000", "12000", "16000", "22000", "30000", "40000"};
  d.CarStars = {"15", "40", "60"};
  // Car 0 sits at z 0, car 1 at -8 and car 9 at -72.
  for (int i = 0; i < kCars; ++i) d.carouselZ[i] = -8.0f * float(i);
  d.stripX = {751.801f, 751.801f, 751.801f, 751.801f, 751.801f, 751.801f, 601.44f, 451.08f, 300.72f, 228.2f};
  d.speed = 40.0f;
  return d;
}

const GarageSettings& garageSettings(const engine::Runtime& rt) {
  if (auto* g = rt.service<GarageSettings>()) return *g;
  static const GarageSettings d = GarageSettings::defaults();
  return d;
}

}  // namespace game
