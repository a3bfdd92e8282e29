// The four upgrade tables of the ten cars as assets/upgrades.json holds them:
// for each stat and car the stored value at first run and after each of the
// four purchases, the first price and what each purchase adds to it, the
// first bar fraction and the five range texts; plus the bar fractions every
// purchase stores. Loaded once at start-up into a Runtime service. The
// store keys of each stat are named here too (StatKeys); buying is Upgrader's.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/state/GarageSettings.h"
#include "game/state/PrefKey.h"

namespace engine {
class Runtime;
}

namespace game {

enum class Stat { Speed, Nitro, Accel, Steering };
inline constexpr int kStats = 4;
inline constexpr int kPurchases = 4;  // per stat and car; a fifth press closes the stat
inline constexpr std::string_view kUpgraded = "UPGRADED";

struct StatRow {
  std::array<float, kPurchases + 1> values{};    // first run, then after purchases 1..4
  int32_t price = 0;                             // price of purchase 1
  std::array<int32_t, kPurchases> priceSteps{};  // added to the price by purchases 1..4
  float fill = 0.0f;                             // first-run bar fraction
  std::array<std::string, kPurchases + 1> texts;

  // The price shown before purchase n + 1 (n = 0..4; at 4 the raised price until the closing press).
  int32_t priceAt(int n) const;
};

struct UpgradeTables {
  std::array<float, kPurchases> fillAfterPurchase{0.65f, 0.75f, 0.85f, 1.0f};
  std::array<std::array<StatRow, GarageSettings::kCars>, kStats> stats;

  const StatRow& row(Stat s, int car) const { return stats[std::size_t(s)][std::size_t(car)]; }

  // Throws SettingsError naming the file and the field ("upgrades.json: stats.nitro[3].price: ...").
  static UpgradeTables load(const std::filesystem::path& file);
  static UpgradeTables parse(const std::string& json, const std::string& fileName);
};

// The tables the app handed its runtime (the asset folder's upgrades.json when it handed none).
const UpgradeTables& upgradeTables(const engine::Runtime& rt);

// The store keys of one stat, and the name of its upgrade button.
struct StatKeys {
  std::string_view button;  // "speed", "nitro", "accelarator", "steering"
  std::string_view label;   // what the garage calls it
  bool floatValue;          // steering stores a float, the others an int
  KeyFamily<int32_t> intValue;
  KeyFamily<float> floatValueKey;
  KeyFamily<int32_t> price, step, level;
  KeyFamily<std::string> text;
  KeyFamily<float> fill;
};
const StatKeys& statKeys(Stat s);
std::optional<Stat> statForButton(std::string_view buttonName);

}  // namespace game
