// The first-run initialiser of every upgrade key of the ten cars (value, text,
// step, price and bar of the four stats, from UpgradeTables), run once when
// the Main scene starts, before the main menu reads them. A store that
// already holds "speed0" is left as it is. The level keys are UpgradeLevelInc's.
#pragma once
#include "engine/core/Behaviour.h"
#include "game/state/Prefs.h"

namespace game {

struct UpgradeTables;

class UpgardePrefrenceSetter : public engine::Behaviour {
 public:
  void start() override { UpgradCarPrefrenceSetting(); }

 private:
  void UpgradCarPrefrenceSetting();
};

// The same first-run values written into the store (what the setter does);
// true when it wrote them, false when "speed0" was already there.
bool writeFirstRunUpgrades(Prefs p, const UpgradeTables& t);

}  // namespace game
