/*
 * Keeps one stored level per stat and car and shows the image whose index equals it. At start,
 * missing levels are created before the four stats are shown; afterwards an accepted press raises
 * the stored level and swaps the image. The press reads the price and the wallet but writes
 * neither, so it has to run before the purchase changes them.
 */
#include "game/garage/UpgradeLevelInc.h"

#include "engine/core/Log.h"
#include "game/garage/Upgrader.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/state/Refs.h"

namespace game {

UpgradeLevelInc::Objs* UpgradeLevelInc::levels(Stat s, int car) {
  if (car < 0 || car >= GarageSettings::kCars) return nullptr;
  Objs* rows[kStats][GarageSettings::kCars] = {
      {&speedLevel0, &speedLevel1, &speedLevel2, &speedLevel3, &speedLevel4, &speedLevel5, &speedLevel6, &speedLevel7,
       &speedLevel8, &speedLevel9},
      {&nitroLevel0, &nitroLevel1, &nitroLevel2, &nitroLevel3, &nitroLevel4, &nitroLevel5, &nitroLevel6, &nitroLevel7,
       &nitroLevel8, &nitroLevel9},
      {&accelLevel0, &accelLevel1, &accelLevel2, &accelLevel3, &accelLevel4, &accelLevel5, &accelLevel6, &accelLevel7,
       &accelLevel8, &accelLevel9},
      {&strLevel0, &strLevel1, &strLevel2, &strLevel3, &strLevel4, &strLevel5, &strLevel6, &strLevel7, &strLevel8,
       &strLevel9},
  };
  return rows[int(s)][car];
}

void UpgradeLevelInc::start() {
  Prefs p = prefs(runtime());
  // Car 0's speed level stands for all forty keys: when it is present, none is created.
  if (!p.has(keys::SpeedLevel(0)))
    for (int c = 0; c < GarageSettings::kCars; ++c)
      for (int s = 0; s < kStats; ++s) p.setFirst(statKeys(Stat(s)).level(c), 0);
  StartSpeed();
  StarNitro();
  StarAccel();
  StarStr();
}

void UpgradeLevelInc::showStored(Stat s) {
  Prefs p = prefs(runtime());
  for (int c = 0; c < GarageSettings::kCars; ++c) {
    const int32_t level = p.get(statKeys(s).level(c));
    Objs* row = levels(s, c);
    if (!row) continue;
    // A level without an image is reported rather than clamped; a row of five images takes 0 to 4.
    if (level < 0 || level >= int(row->size())) {
      engine::logError("upgrades: \"", statKeys(s).level(c).name, "\" holds level ", level, ", expected 0 to ",
                       int(row->size()) - 1, "; no level is shown for it");
      continue;
    }
    refs::showAt(*row, level);
  }
}

void UpgradeLevelInc::click(Stat s, int number) {
  Objs* row = levels(s, number);
  if (!row) return;
  Prefs p = prefs(runtime());
  const std::optional<int32_t> price = upgradePrice(prefs(runtime()), upgradeTables(runtime()), s, number);
  // A balance exactly equal to the price passes.
  if (!price || p.get(keys::earn) < *price) return;
  const auto key = statKeys(s).level(number);
  p.set(key, p.get(key) + 1);
  const int32_t level = p.get(key);
  if (level >= 1 && level <= kPurchases) {
    refs::hideAll(*row);
    refs::showAt(*row, level);
  } else if (level > kPurchases) {
    // A press accepted at level 4 stores 5, which is put back to kPurchases here; the shown image
    // stays as it is.
    p.set(key, kPurchases);
  }
}

}  // namespace game
