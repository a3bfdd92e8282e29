#include "game/state/UpgradeTables.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "engine/io/DataFile.h"
#include "game/state/AssetFolder.h"
#include "game/state/GameSettings.h"
#include "game/state/Keys.h"
#include "game/state/RunningApp.h"

namespace game {

namespace {

using nlohmann::json;

constexpr const char* kStatNames[kStats] = {"speed", "nitro", "accel", "steering"};
// Prices and steps stay far enough inside 32 bits that adding them up never overflows.
constexpr int32_t kMaxPrice = 100'000'000;

const json& need(const json& obj, const char* key, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) throw SettingsError(where + "." + key + ": missing");
  return *it;
}

const json& list(const json& obj, const char* key, std::size_t size, const std::string& where) {
  const json& v = need(obj, key, where);
  if (!v.is_array() || v.size() != size)
    throw SettingsError(where + "." + key + ": expected a list of " + std::to_string(size) + " entries, found " +
                        engine::shortJson(v));
  return v;
}

int32_t coins(const json& v, const std::string& where) {
  if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > kMaxPrice)
    throw SettingsError(where + ": expected a whole number of coins from 0 to " + std::to_string(kMaxPrice) +
                        ", found " + engine::shortJson(v));
  return v.get<int32_t>();
}

float fraction(const json& v, const std::string& where) {
  if (!v.is_number() || !(v.get<double>() >= 0.0 && v.get<double>() <= 1.0))
    throw SettingsError(where + ": expected a bar fraction from 0 to 1, found " + engine::shortJson(v));
  return v.get<float>();
}

StatRow parseRow(const json& r, Stat stat, const std::string& where) {
  if (!r.is_object()) throw SettingsError(where + ": expected an object, found " + engine::shortJson(r));
  StatRow row;
  const json& values = list(r, "values", kPurchases + 1, where);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string w = where + ".values[" + std::to_string(i) + "]";
    // Speed, nitro and acceleration are stored as whole numbers.
    const bool whole = stat != Stat::Steering;
    if (!values[i].is_number() || (whole && !values[i].is_number_integer()) ||
        !std::isfinite(values[i].get<double>()) || values[i].get<double>() <= 0.0 || values[i].get<double>() > 1e6)
      throw SettingsError(w + ": expected " + (whole ? "a whole number" : "a number") + " above 0, found " +
                          engine::shortJson(values[i]));
    row.values[i] = values[i].get<float>();
  }
  row.price = coins(need(r, "price", where), where + ".price");
  const json& steps = list(r, "priceSteps", kPurchases, where);
  for (std::size_t i = 0; i < steps.size(); ++i)
    row.priceSteps[i] = coins(steps[i], where + ".priceSteps[" + std::to_string(i) + "]");
  row.fill = fraction(need(r, "fill", where), where + ".fill");
  const json& texts = list(r, "texts", kPurchases + 1, where);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!texts[i].is_string() || texts[i].get<std::string>().empty())
      throw SettingsError(where + ".texts[" + std::to_string(i) + "]: expected a range text, found " +
                          engine::shortJson(texts[i]));
    row.texts[i] = texts[i].get<std::string>();
  }
  return row;
}

}  // namespace

int32_t StatRow::priceAt(int n) const {
  int32_t p = price;
  for (int i = 0; i < n && i < kPurchases; ++i) p += priceSteps[std::size_t(i)];
  return p;
}

UpgradeTables UpgradeTables::parse(const std::string& text, const std::string& fileName) {
  json doc;
  try {
    doc = engine::parseDataJson(text, fileName);
  } catch (const engine::DataFileError& e) {
    throw SettingsError(e.what());
  }
  if (!doc.is_object()) throw SettingsError(fileName + ": expected an object");
  UpgradeTables t;
  const json& fills = list(doc, "fillAfterPurchase", kPurchases, fileName);
  for (std::size_t i = 0; i < fills.size(); ++i)
    t.fillAfterPurchase[i] = fraction(fills[i], fileName + ".fillAfterPurchase[" + std::to_string(i) + "]");
  const json& stats = need(doc, "stats", fileName);
  if (!stats.is_object()) throw SettingsError(fileName + ".stats: expected an object");
  for (int s = 0; s < kStats; ++s) {
    const std::string where = fileName + ": stats";
    const json& cars = list(stats, kStatNames[s], GarageSettings::kCars, where);
    for (int c = 0; c < GarageSettings::kCars; ++c)
      t.stats[std::size_t(s)][std::size_t(c)] =
          parseRow(cars[std::size_t(c)], Stat(s), where + "." + kStatNames[s] + "[" + std::to_string(c) + "]");
  }
  return t;
}

UpgradeTables UpgradeTables::load(const std::filesystem::path& file) {
  // Forty rows take about 8 KB; a larger file is not ours.
  constexpr std::size_t kMaxBytes = 256 * 1024;
  try {
    return parse(engine::readDataFile(file, kMaxBytes), file.string());
  } catch (const engine::DataFileError& e) {
    throw SettingsError(e.what());
  }
}

const UpgradeTables& upgradeTables() {
  if (auto* rt = runningApp())
    if (auto* t = rt->service<UpgradeTables>()) return *t;
  static const UpgradeTables d = UpgradeTables::load(assetFolder() / "upgrades.json");
  return d;
}

const StatKeys& statKeys(Stat s) {
  static const StatKeys k[kStats] = {
      {"speed",
       "SPEED",
       false,
       keys::speed,
       {},
       keys::speedCoins,
       keys::speedCount,
       keys::SpeedLevel,
       keys::speedText,
       keys::SpeedFillBar},
      {"nitro",
       "NITRO",
       false,
       keys::Nitro,
       {},
       keys::nitroCoins,
       keys::nitroCount,
       keys::NitroLevel,
       keys::nitroText,
       keys::NitroFillBar},
      {"accelarator",
       "ACCELERATION",
       false,
       keys::accel,
       {},
       keys::accelCoins,
       keys::accelCount,
       keys::AccelLevel,
       keys::accelText,
       keys::AccelFillBar},
      {"steering",
       "HANDLING",
       true,
       {},
       keys::steering,
       keys::steeringCoins,
       keys::steeringCount,
       keys::StrLevel,
       keys::steeringText,
       keys::StrFillBar},
  };
  return k[int(s)];
}

std::optional<Stat> statForButton(std::string_view name) {
  for (int s = 0; s < kStats; ++s)
    if (statKeys(Stat(s)).button == name) return Stat(s);
  return std::nullopt;
}

}  // namespace game
