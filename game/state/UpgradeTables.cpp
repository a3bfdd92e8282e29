/*
 * Reads the upgrade JSON into fixed-size tables and ties each stat to its store keys. load reads
 * the file and passes the text to parse, which checks types, list lengths and ranges as it fills
 * the rows. Both turn a DataFileError into a SettingsError, so a caller has one type to catch. The
 * JSON names, the key table and the Stat enum must stay in the same order, because the stat's
 * number indexes all of them.
 */
#include "game/state/UpgradeTables.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "engine/io/DataFile.h"
#include "engine/io/JsonFields.h"
#include "game/state/AssetFolder.h"
#include "game/state/GameSettings.h"
#include "game/state/Keys.h"

namespace game {

namespace {

using nlohmann::json;

constexpr const char* kStatNames[kStats] = {"speed", "nitro", "accel", "steering"};
// Prices and steps stay far enough inside 32 bits that adding them up never overflows.
constexpr int32_t kMaxPrice = 100'000'000;

// Bar fractions, as the indicators fill them.
float fraction(const engine::JsonFields& f, const json& v, const std::string& field) {
  return float(f.asNumber(v, field, 0.0, 1.0));
}

// The lists must have exactly the row's array sizes, which keeps the indexed writes below inside
// those arrays. The path in `at` grows with each field, so an error names the exact entry, such as
// stats.nitro[3].values[2].
StatRow parseRow(const engine::JsonFields& f, const json& r, Stat stat, const std::string& at) {
  f.asObject(r, at);
  StatRow row;
  const json& values = f.asArray(f.field(r, at, "values", "a list"), at + ".values", kPurchases + 1, kPurchases + 1);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string w = at + ".values[" + std::to_string(i) + "]";
    // Speed, nitro and acceleration are stored as whole numbers.
    const bool whole = stat != Stat::Steering;
    // The type test comes first because get<double>() on something that is not a number throws the
    // JSON library's own error instead of ours. 12.5 passes for steering but is refused for speed;
    // 0 is refused for every stat.
    if (!values[i].is_number() || (whole && !values[i].is_number_integer()) ||
        !std::isfinite(values[i].get<double>()) || values[i].get<double>() <= 0.0 || values[i].get<double>() > 1e6)
      f.fail(w, std::string("expected ") + (whole ? "a whole number" : "a number") + " above 0, found " +
                    engine::shortJson(values[i]));
    row.values[i] = values[i].get<float>();
  }
  row.price = f.integer(r, at, "price", 0, kMaxPrice);
  const json& steps = f.asArray(f.field(r, at, "priceSteps", "a list"), at + ".priceSteps", kPurchases, kPurchases);
  for (std::size_t i = 0; i < steps.size(); ++i)
    row.priceSteps[i] = f.asInteger(steps[i], at + ".priceSteps[" + std::to_string(i) + "]", 0, kMaxPrice);
  row.fill = fraction(f, f.field(r, at, "fill", "a bar fraction"), at + ".fill");
  const json& texts = f.asArray(f.field(r, at, "texts", "a list"), at + ".texts", kPurchases + 1, kPurchases + 1);
  for (std::size_t i = 0; i < texts.size(); ++i)
    row.texts[i] = f.asText(texts[i], at + ".texts[" + std::to_string(i) + "]");
  return row;
}

}  // namespace

// First price plus the steps of the first n purchases: price 500 with steps 100, 200, 300, 400
// gives 500 at n = 0 and 800 at n = 2. A negative n gives the first price, and n above 4 the same
// as 4. With the parser's cap the sum is at most 500,000,000, which fits 32 bits.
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
  // The handler throws, so the first bad field ends the parse and no half-filled table reaches the
  // caller.
  const engine::JsonFields f(fileName, [](const std::string& m) { throw SettingsError(m); });
  f.asObject(doc, "(top)");
  UpgradeTables t;
  const json& fills =
      f.asArray(f.field(doc, "", "fillAfterPurchase", "a list"), "fillAfterPurchase", kPurchases, kPurchases);
  for (std::size_t i = 0; i < fills.size(); ++i)
    t.fillAfterPurchase[i] = fraction(f, fills[i], "fillAfterPurchase[" + std::to_string(i) + "]");
  const json& stats = f.object(doc, "", "stats");
  for (int s = 0; s < kStats; ++s) {
    const std::string at = std::string("stats.") + kStatNames[s];
    const json& cars =
        f.asArray(f.field(stats, "stats", kStatNames[s], "a list"), at, GarageSettings::kCars, GarageSettings::kCars);
    for (int c = 0; c < GarageSettings::kCars; ++c)
      t.stats[std::size_t(s)][std::size_t(c)] =
          parseRow(f, cars[std::size_t(c)], Stat(s), at + "[" + std::to_string(c) + "]");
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

// The runtime's own tables win on every call. The fallback is read from disk once and then kept
// for the process; if that load throws, the next call tries again.
const UpgradeTables& upgradeTables(const engine::Runtime& rt) {
  if (auto* t = rt.service<UpgradeTables>()) return *t;
  static const UpgradeTables d = UpgradeTables::load(assetFolder() / "upgrades.json");
  return d;
}

// Only one of the two value families is filled: the float one for steering, the int one for the
// others. Test floatValue before using either, since the other has an empty prefix.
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

// The match is exact, including case: "nitro" finds a stat, "NITRO" gives nullopt.
std::optional<Stat> statForButton(std::string_view name) {
  for (int s = 0; s < kStats; ++s)
    if (statKeys(Stat(s)).button == name) return Stat(s);
  return std::nullopt;
}

}  // namespace game
