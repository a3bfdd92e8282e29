// The purchase handler behind the four upgrade buttons of the garage's
// upgrade panel: one press buys the next step of a stat of the car the garage
// shows (value, wallet, price, range text, bar, step) or, after the fourth,
// closes the stat. Lives on the Main scene; the scene builder sets the bars.
// The tables are UpgradeTables'; opening the panel and its refresh at start
// belong to MainMenuController; the level indicators to UpgradeLevelInc.
#pragma once
#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"
#include "game/state/Prefs.h"
#include "game/state/UpgradeTables.h"

namespace game {

// The price the next press of a stat costs, from the store. A stored price
// that the car's table cannot have produced for the stored step (negative, or
// another step's or car's price) is logged and the table's price is used, so
// nothing is ever bought at a wrong price. Empty for a step outside 0..4.
std::optional<int32_t> upgradePrice(Prefs p, const UpgradeTables& tables, Stat stat, int car);

class Upgrader : public engine::Behaviour {
 public:
  using Bars = std::vector<engine::Handle<engine::Image>>;
  Bars speedFillBar, nitroFillBar, accelFillBar, strFillBar;  // one per car

  // The Upgrader of the running main menu (gone with its scene).
  static Upgrader* instance() { return instance_.get(); }

  // Bound to the four upgrade buttons; the button's name selects the stat.
  void ButtonClick(engine::Button& button);

  Bars& bars(Stat s);

  void awake() override;
  void onDestroy() override;

 private:
  void StateController();

  static inline engine::Handle<Upgrader> instance_;
};

}  // namespace game
