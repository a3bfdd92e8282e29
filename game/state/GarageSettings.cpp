#include "game/state/GarageSettings.h"

#include "engine/core/Runtime.h"
#include "game/state/GameSettings.h"
#include "game/state/RunningApp.h"

namespace game {

namespace {

const nlohmann::json& arrayField(const nlohmann::json& obj, const std::string& key, std::size_t size,
                                 const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end())
    throw SettingsError(where + "." + key + ": missing (expected a list of " + std::to_string(size) + ")");
  if (!it->is_array() || it->size() != size)
    throw SettingsError(where + "." + key + ": expected a list of " + std::to_string(size) + " entries, found " +
                        engine::shortJson(*it));
  return *it;
}

std::string priceField(const nlohmann::json& v, const std::string& field) {
  if (!v.is_string() || !parsePrice(v.get<std::string>()))
    throw SettingsError(field + ": expected a whole number of at most 9 digits in a string (\"1500\"), found " +
                        engine::shortJson(v));
  return v.get<std::string>();
}

float numberField(const nlohmann::json& v, const std::string& field) {
  if (!v.is_number()) throw SettingsError(field + ": expected a number, found " + engine::shortJson(v));
  return v.get<float>();
}

}  // namespace

std::optional<int32_t> parsePrice(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

GarageSettings GarageSettings::fromSettings(const GameSettings& s) {
  const nlohmann::json& g = s.section("garage");
  const std::string where = s.source + ": garage";
  GarageSettings out;
  const auto& prices = arrayField(g, "price", kCars, where);
  for (int i = 0; i < kCars; ++i) out.price[i] = priceField(prices[i], where + ".price[" + std::to_string(i) + "]");
  const auto& stars = arrayField(g, "CarStars", kStarCars, where);
  for (int i = 0; i < kStarCars; ++i) {
    std::string field = where + ".CarStars[" + std::to_string(i) + "]";
    out.CarStars[i] = priceField(stars[i], field);
    // Taking more stars than the purchase requires would drive the star total below zero.
    if (*parsePrice(out.CarStars[i]) > kStarRequirement[i])
      throw SettingsError(field + ": a star price of " + out.CarStars[i] + " is above the " +
                          std::to_string(kStarRequirement[i]) + " stars the car requires");
  }
  const auto& zs = arrayField(g, "carouselZ", kCars, where);
  for (int i = 0; i < kCars; ++i)
    out.carouselZ[i] = numberField(zs[i], where + ".carouselZ[" + std::to_string(i) + "]");
  const auto& xs = arrayField(g, "stripX", kCars, where);
  for (int i = 0; i < kCars; ++i) out.stripX[i] = numberField(xs[i], where + ".stripX[" + std::to_string(i) + "]");
  auto sp = g.find("speed");
  if (sp == g.end()) throw SettingsError(where + ".speed: missing (expected units per second above 0)");
  out.speed = numberField(*sp, where + ".speed");
  if (!(out.speed > 0.0f))
    throw SettingsError(where + ".speed: expected units per second above 0, found " + engine::shortJson(*sp));
  return out;
}

GarageSettings GarageSettings::defaults() {
  GarageSettings d;
  d.price = {"0", "1500", "3000", "5000", "8000", "12000", "16000", "22000", "30000", "40000"};
  d.CarStars = {"15", "40", "60"};
  for (int i = 0; i < kCars; ++i) d.carouselZ[i] = -8.0f * float(i);
  d.stripX = {751.801f, 751.801f, 751.801f, 751.801f, 751.801f, 751.801f, 601.44f, 451.08f, 300.72f, 228.2f};
  d.speed = 40.0f;
  return d;
}

const GarageSettings& garageSettings() {
  if (auto* rt = runningApp())
    if (auto* g = rt->service<GarageSettings>()) return *g;
  static const GarageSettings d = GarageSettings::defaults();
  return d;
}

}  // namespace game
