/*
 * Steps through a list of cars, shows the one at count, and sells or selects it. The stored unlock
 * keys decide ownership, and showCar derives the lock, the price and the visible objects from them
 * after each step. Buying takes two passes through BuyVehical: the first opens the confirmation
 * panel, and UnlockYes runs it again with isbool set to make the payment. Choosing an owned car
 * stores its index and loads the next scene.
 */
#include "game/garage/VehicalSelection.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/state/GarageSettings.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/state/Refs.h"

namespace game {

namespace {
constexpr int kBackPosition = 0;
constexpr int kNextPosition = 2;
}  // namespace

// The shortest of the three lists sets the range, so an index below it is valid in all of them.
int VehicalSelection::cars() const { return int(std::min({vehicalList.size(), properties.size(), price.size()})); }

void VehicalSelection::start() {
  refs::Check c("VehicalSelection in \"" + runtime().activeSceneName() + "\"");
  c.list(vehicalList, std::size_t(GarageSettings::kCars), "vehicalList");
  c.list(properties, std::size_t(GarageSettings::kCars), "properties");
  c.one(priceText, "priceText").one(totalCoins, "totalCoins").one(_lock, "_lock").one(UnlockPanel, "UnlockPanel");
  c.one(lockPanel, "lockPanel").one(leftArrow, "leftArrow").one(rightArow, "rightArow").one(priceLabel, "priceLabel");
  c.one(SoundPlay, "SoundPlay");
  if (price.size() != vehicalList.size()) c.fail("`price` and `vehicalList` differ in length");
  for (std::size_t i = 0; i < price.size(); ++i)
    if (!parsePrice(price[i])) c.fail("`price[" + std::to_string(i) + "]` \"" + price[i] + "\" is not a whole number");

  runtime().time().timeScale = 1.0f;
  Prefs p = prefs(runtime());
  p.createIfMissing(keys::vehical);
  if (auto* t = totalCoins.get()) t->text = std::to_string(p.get(keys::earn));
  // Car 0 gets no unlock key; showCar and BuyVehical count it as owned.
  for (int i = 1; i <= 9; ++i) p.createIfMissing(keys::UnlockVehical(i));
  count = 0;
  showCar();
  refs::hide(leftArrow);
  if (p.get(keys::Music) == 1.0f)
    if (auto* src = gameObject().getComponent<engine::AudioSource>()) src->play();
}

void VehicalSelection::click() {
  if (prefs(runtime()).get(keys::Sound) != 1.0f) return;
  if (engine::GameObject* o = SoundPlay.get())
    if (auto* src = o->getComponent<engine::AudioSource>()) src->play();
}

void VehicalSelection::showCar() {
  if (count < 0 || count >= cars()) return;
  const bool isOwned = count == 0 || prefs(runtime()).get(keys::UnlockVehical(count)) == 1;
  refs::show(_lock, !isOwned);
  if (auto* t = priceText.get()) {
    t->text = price[std::size_t(count)];
    t->gameObject().setActive(!isOwned);
  }
  refs::show(priceLabel, !isOwned);
  // Both lists are hidden first, so the previous car and its properties do not stay visible beside
  // the new ones.
  refs::hideAll(vehicalList);
  refs::hideAll(properties);
  refs::showAt(vehicalList, count);
  refs::showAt(properties, count);
}

void VehicalSelection::right() {
  click();
  // The arrow hides on the last car; a stray press there must not step past the list.
  if (count + 1 >= cars()) return;
  ++count;
  refs::show(leftArrow);
  showCar();
  // With ten cars the arrow goes at count 9, the first value above 8.
  if (count > cars() - 2) refs::hide(rightArow);
}

void VehicalSelection::left() {
  click();
  if (count <= 0) return;
  refs::show(rightArow);
  --count;
  showCar();
  if (count == 0) refs::hide(leftArrow);
}

void VehicalSelection::BuyVehical() {
  if (count < 0 || count >= cars()) return;
  Prefs p = prefs(runtime());
  if (count == 0 || p.get(keys::UnlockVehical(count)) == 1) {
    p.set(keys::vehical, count);
    p.set(keys::MainMenu_Vehical, p.get(keys::vehical));
    runtime().loadScene(kNextPosition);
    return;
  }
  const std::optional<int32_t> cost = parsePrice(price[std::size_t(count)]);
  if (!cost) {
    engine::logError("VehicalSelection: car ", count, " has no valid price; it cannot be bought");
    return;
  }
  // The balance is read again on each pass, so the payment is tested against the store and not
  // against what it held when the panel opened.
  earn = p.get(keys::earn);
  if (earn < *cost) {
    refs::show(lockPanel);
  } else {
    refs::show(UnlockPanel);
    // Without the confirmation only the panel opens; neither the coins nor the unlock key change.
    if (isbool) {
      p.set(keys::UnlockVehical(count), 1);
      earn -= *cost;
      p.set(keys::earn, earn);
      refs::hide(_lock);
      if (auto* t = priceText.get()) t->gameObject().setActive(false);
      refs::hide(priceLabel);
      isbool = false;
    }
  }
}

void VehicalSelection::UnlockYes() {
  click();
  isbool = true;
  BuyVehical();
  // Cleared here as well because BuyVehical resets it only after a payment; left set by a refused
  // one, it would let a later press buy without asking.
  isbool = false;
  // Taken from the store, so the total is right whether or not the payment went through.
  if (auto* t = totalCoins.get()) t->text = std::to_string(prefs(runtime()).get(keys::earn));
  refs::hide(UnlockPanel);
}

void VehicalSelection::UnlockNo() {
  click();
  refs::hide(UnlockPanel);
}

void VehicalSelection::LockOk() {
  click();
  refs::hide(lockPanel);
}

void VehicalSelection::Back() {
  click();
  runtime().loadScene(kBackPosition);
}

void VehicalSelection::Next() {
  click();
  runtime().loadScene(kNextPosition);
}

}  // namespace game
