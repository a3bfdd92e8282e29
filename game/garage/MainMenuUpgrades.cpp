// The upgrade half of MainMenuController: the refresh of every car's upgrade
// panel and stat bars when the main menu starts, and of the shown car's speed
// text when the panel opens. What a stored text that the car's table cannot
// hold does: the panel shows the table's text for the stored step instead.
#include <algorithm>

#include "engine/core/Log.h"
#include "game/garage/MainMenuController.h"
#include "game/garage/Upgrader.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/state/Refs.h"
#include "game/state/UpgradeTables.h"

namespace game {

namespace {

// The stored range text of a stat, or the table's text for the stored step when
// the stored one is not one of this car's (a text of another car's form, empty, junk).
std::string rangeText(Prefs p, const UpgradeTables& tables, Stat s, int car) {
  const StatKeys& k = statKeys(s);
  std::string t = p.get(k.text(car));
  const StatRow& row = tables.row(s, car);
  if (t == kUpgraded || std::find(row.texts.begin(), row.texts.end(), t) != row.texts.end()) return t;
  const int32_t n = std::clamp<int32_t>(p.get(k.step(car)), 0, kPurchases);
  engine::logError("upgrades: \"", k.text(car).name, "\" holds \"", t.substr(0, 40),
                   "\", not a range of that car; showing \"", row.texts[std::size_t(n)], "\"");
  return row.texts[std::size_t(n)];
}

float barFill(Prefs p, const KeyFamily<float>& key, int car) {
  const float f = p.get(key(car));
  if (f >= 0.0f && f <= 1.0f) return f;
  engine::logError("upgrades: \"", key(car).name, "\" holds ", f, ", expected a bar fraction from 0 to 1");
  return std::clamp(f, 0.0f, 1.0f);  // NaN clamps to 0
}

}  // namespace

MainMenuController::Texts& MainMenuController::rangeTexts(Stat s) {
  Texts* t[kStats] = {&speedText, &nitroText, &accelText, &steeringText};
  return *t[int(s)];
}

MainMenuController::Texts& MainMenuController::priceTexts(Stat s) {
  Texts* t[kStats] = {&speedCoinsText, &nitroCoinsText, &accelCoinsText, &steeringCoinsText};
  return *t[int(s)];
}

std::vector<engine::Handle<engine::Image>>& MainMenuController::statBars(Stat s) {
  std::vector<engine::Handle<engine::Image>>* b[kStats] = {&speedProperty, &nitroProperty, &accelProperty,
                                                           &strProperty};
  return *b[int(s)];
}

void MainMenuController::UpgradCarPrefrenceSetting() {
  Upgrader* up = Upgrader::instance();
  const int cars = std::min<int>(int(speedText.size()), GarageSettings::kCars);
  for (int i = 0; i < cars; ++i)
    for (int s = 0; s < kStats; ++s) {
      const Stat stat = Stat(s);
      if (auto* t = refs::at(rangeTexts(stat), i))
        t->text = rangeText(prefs(runtime()), upgradeTables(runtime()), stat, i);
      if (auto* t = refs::at(priceTexts(stat), i)) {
        // The price a press would charge, so the panel never shows one it would not take.
        const std::optional<int32_t> price = upgradePrice(prefs(runtime()), upgradeTables(runtime()), stat, i);
        t->text = price ? std::to_string(*price) : "-";
      }
      const float fill = barFill(prefs(runtime()), statKeys(stat).fill, i);
      if (up)
        if (auto* b = refs::at(up->bars(stat), i)) b->setFill(fill);
      if (auto* b = refs::at(statBars(stat), i)) b->setFill(fill);
    }
}

void MainMenuController::UpgradePanel_Text() {
  if (count < 0 || count >= GarageSettings::kCars) return;
  if (auto* w = refs::at(speedText, count))
    w->text = rangeText(prefs(runtime()), upgradeTables(runtime()), Stat::Speed, count);
}

}  // namespace game
