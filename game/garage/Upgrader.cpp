#include "game/garage/Upgrader.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/garage/MainMenuController.h"
#include "game/menus/Tutorial.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/state/Refs.h"

namespace game {

namespace {

constexpr double kPromptDelay = 0.2;

bool carOk(int car) { return car >= 0 && car < GarageSettings::kCars; }

void storeValue(Prefs& p, const StatKeys& k, int car, float v) {
  if (k.floatValue)
    p.set(k.floatValueKey(car), v);
  else
    p.set(k.intValue(car), int32_t(v));
}

void setText(const std::vector<engine::Handle<engine::Text>>& texts, int car, const std::string& s) {
  if (auto* t = refs::at(texts, car)) t->text = s;
}

}  // namespace

std::optional<int32_t> upgradePrice(Prefs p, const UpgradeTables& tables, Stat stat, int car) {
  if (!carOk(car)) return std::nullopt;
  const StatKeys& k = statKeys(stat);
  const int32_t n = p.get(k.step(car));
  if (n < 0 || n > kPurchases) {
    engine::logError("upgrades: \"", k.step(car).name, "\" holds step ", n, ", expected 0 to ", kPurchases,
                     "; the stat cannot be bought");
    return std::nullopt;
  }
  const StatRow& row = tables.row(stat, car);
  const int32_t table = row.priceAt(n);
  const int32_t stored = p.get(k.price(car));
  // After the closing press the price is 0 and stays 0.
  if (stored == table || (n == kPurchases && stored == 0)) return stored;
  engine::logError("upgrades: \"", k.price(car).name, "\" holds ", stored, ", but step ", n, " of that car costs ",
                   table, "; charging ", table);
  return table;
}

void Upgrader::awake() { instance_ = engine::handleTo(this); }

void Upgrader::onDestroy() {
  if (instance_.get() == this) instance_ = {};
}

Upgrader::Bars& Upgrader::bars(Stat s) {
  switch (s) {
    case Stat::Speed: return speedFillBar;
    case Stat::Nitro: return nitroFillBar;
    case Stat::Accel: return accelFillBar;
    case Stat::Steering: break;
  }
  return strFillBar;
}

void Upgrader::ButtonClick(engine::Button& button) {
  const std::optional<Stat> stat = statForButton(button.gameObject().name());
  if (!stat) return;
  MainMenuController* menu = MainMenuController::instance();
  if (!menu) return;
  const int c = menu->count;
  if (!carOk(c)) return;
  const StatKeys& k = statKeys(*stat);
  Prefs p = prefs(runtime());

  const std::optional<int32_t> price = upgradePrice(prefs(runtime()), upgradeTables(runtime()), *stat, c);
  if (!price) return;
  // The balance test comes first and also guards the closing press.
  const int32_t wallet = p.get(keys::earn);
  if (wallet < *price) {
    refs::show(menu->lowBalancePanel);
    return;
  }
  auto& rangeTexts = menu->rangeTexts(*stat);
  auto& priceTexts = menu->priceTexts(*stat);
  const int32_t n = p.get(k.step(c));
  // The tour waits for a speed, then a steering purchase on the car whose upgrade view
  // it opened. Waiting for car 0's very first purchase stuck it for a player who had
  // bought that stat before (the garage's upgrades are open from the first visit) or
  // who took the tour on a second car: the hint stayed after they did what it said.
  bool tourMoved = false;
  if (*stat == Stat::Speed && tutorial::at(runtime(), 11)) {
    refs::showAt(menu->TutStates, 4, false);
    tutorial::store(runtime(), 12);
    tourMoved = true;
  } else if (*stat == Stat::Steering && tutorial::at(runtime(), 13)) {
    refs::showAt(menu->TutStates, 6, false);
    tutorial::store(runtime(), 14);
    tourMoved = true;
  }
  if (tourMoved) invoke("StateController", kPromptDelay, [this] { StateController(); });
  if (n == kPurchases) {
    p.set(k.price(c), 0);
    p.set(k.text(c), kUpgraded);
    setText(rangeTexts, c, std::string(kUpgraded));
    setText(priceTexts, c, "0");
    return;
  }

  const StatRow& row = upgradeTables(runtime()).row(*stat, c);
  storeValue(p, k, c, row.values[std::size_t(n + 1)]);
  // The wallet covers the price (tested above), so it cannot go below 0.
  p.set(keys::earn, wallet - *price);
  refs::show(menu->upGradedPanel);
  if (p.get(keys::earn) < 1) p.set(keys::earn, 0);
  p.set(k.fill(c), upgradeTables(runtime()).fillAfterPurchase[std::size_t(n)]);
  if (auto* b = refs::at(bars(*stat), c)) b->setFill(p.get(k.fill(c)));
  menu->TotalCoinsTextUpdate();
  const int32_t next = *price + row.priceSteps[std::size_t(n)];
  p.set(k.price(c), next);
  p.set(k.text(c), row.texts[std::size_t(n + 1)]);
  setText(rangeTexts, c, p.get(k.text(c)));
  setText(priceTexts, c, std::to_string(next));
  if (!tourMoved && c == 0 && n == 0 && (*stat == Stat::Speed || *stat == Stat::Steering))
    invoke("StateController", kPromptDelay, [this] { StateController(); });
  p.set(k.step(c), n + 1);
}

void Upgrader::StateController() {
  MainMenuController* menu = MainMenuController::instance();
  if (!menu) return;
  if (tutorial::at(runtime(), 12)) {
    refs::showAt(menu->TutStates, 5);
  } else if (tutorial::at(runtime(), 14)) {
    refs::showAt(menu->TutStates, 7);
  }
}

}  // namespace game
