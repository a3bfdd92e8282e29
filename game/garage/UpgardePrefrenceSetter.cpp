/*
 * Seeds the store with each car's starting upgrade state, taken from the first entries of its
 * table rows, unless car 0's speed value is already present. The component only forwards to the
 * free function, so both routes write the same values.
 */
#include "game/garage/UpgardePrefrenceSetter.h"

#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/state/UpgradeTables.h"

namespace game {

bool writeFirstRunUpgrades(Prefs p, const UpgradeTables& t) {
  // Only "speed0" is tested: the 200 keys are written together, in one frame's commit.
  if (p.has(keys::speed(0))) return false;
  for (int s = 0; s < kStats; ++s) {
    const StatKeys& k = statKeys(Stat(s));
    for (int c = 0; c < GarageSettings::kCars; ++c) {
      const StatRow& row = t.row(Stat(s), c);
      // Each stat keeps its value under one numeric type, chosen by floatValue; the integer branch
      // drops any fraction.
      if (k.floatValue)
        p.setFirst(k.floatValueKey(c), row.values[0]);
      else
        p.setFirst(k.intValue(c), int32_t(row.values[0]));
      p.setFirst(k.text(c), row.texts[0]);
      p.setFirst(k.step(c), 0);
      p.setFirst(k.price(c), row.price);
      p.setFirst(k.fill(c), row.fill);
    }
  }
  return true;
}

void UpgardePrefrenceSetter::UpgradCarPrefrenceSetting() {
  writeFirstRunUpgrades(prefs(runtime()), upgradeTables(runtime()));
}

}  // namespace game
