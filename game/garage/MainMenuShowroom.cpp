// The garage half of MainMenuController: the carousel target, the car-name
// strip, the price area of the shown car, confirming and buying cars.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/ads/AdManager.h"
#include "game/camera/CameraMove.h"
#include "game/flow/SceneNames.h"
#include "game/garage/MainMenuController.h"
#include "game/menus/Tutorial.h"
#include "game/services/ZephManager.h"
#include "game/state/GarageSettings.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/state/Refs.h"

namespace game {

using refs::hide;
using refs::show;

namespace {

// Applies to car 0, whose confirmation shows the loading object first; other owned cars load the
// next scene at once.
constexpr double kModeSelectionDelay = 3.0;
// The position in this array is the star slot, which also indexes CarStars and kStarRequirement,
// so the three must keep the same order.
constexpr int kStarCarIndex[GarageSettings::kStarCars] = {2, 4, 7};

// The achievement each purchase reports, by car index (car 0 is never bought).
using Unlock = void (ZephManager::*)();
// Entries stand in car order, so adding or moving a car means moving its achievement too. The null
// entry is tested before the call.
constexpr Unlock kPurchaseAchievement[GarageSettings::kCars] = {
    nullptr,
    &ZephManager::UnlockAchievment05,
    &ZephManager::UnlockAchievment07,
    &ZephManager::UnlockAchievment11,
    &ZephManager::UnlockAchievment13,
    &ZephManager::UnlockAchievment15,
    &ZephManager::UnlockAchievment17,
    &ZephManager::UnlockAchievment18,
    &ZephManager::UnlockAchievment19,
    &ZephManager::UnlockAchievment20,
};

// Searches depth first and includes the root itself; the first match wins, and null means that no
// object below carries the name.
engine::GameObject* findByName(engine::GameObject& root, std::string_view name) {
  if (root.name() == name) return &root;
  for (engine::Transform* ch : root.transform().children())
    if (auto* o = findByName(ch->gameObject(), name)) return o;
  return nullptr;
}

}  // namespace

// The shortest of the five lists sets the limit, so an accepted index is valid in each of them:
// with ten entries in four and nine in the fifth, car 9 is refused. An empty list refuses car 0 as
// well. CarStars is not covered.
bool MainMenuController::carIndexOk(int index, const char* operation) const {
  const int cars =
      int(std::min({vehicalList.size(), properties.size(), CarsNames.size(), highlighter.size(), price.size()}));
  if (index >= 0 && index < cars) return true;
  engine::logError("MainMenuController: ", operation, " asked for car ", index, ", but the garage lists hold cars 0..",
                   cars - 1, "; ignored");
  return false;
}

// Does not test the range; callers pass the index through carIndexOk() first.
bool MainMenuController::owned(int index) const {
  return index == 0 || prefs(runtime()).get(keys::UnlockVehical(index)) == 1;
}

// Car 4 gives slot 1 and car 5 gives -1, which callers read as "sold for coins alone".
int MainMenuController::starSlot(int index) const {
  for (int k = 0; k < GarageSettings::kStarCars; ++k)
    if (kStarCarIndex[k] == index) return k;
  return -1;
}

void MainMenuController::setFace(const std::string& sprite) {
  if (auto* img = nextbtn.get()) img->sprite = sprite;
}

// The panel opens even when its message object is missing, so the player still sees the detail
// text and the log names the gap.
void MainMenuController::showLockPanel(const std::string& message, const std::string& detail) {
  if (auto* d = LockDetailText.get()) d->text = detail;
  if (engine::GameObject* panel = lockPanel.get()) {
    panel->setActive(true);
    engine::GameObject* o = findByName(*panel, "Insufficient");
    auto* t = o ? o->getComponent<engine::Text>() : nullptr;
    if (t)
      t->text = message;
    else
      engine::logError("MainMenuController: `lockPanel` has no text object named \"Insufficient\" for \"", message,
                       "\"");
  }
}

// Sets the target; update() slides the carousel to it. The position is not stored until a car is
// confirmed, which lets Back() undo it.
void MainMenuController::CarContainer_Mover(float z) {
  _carParentPosChanger = z;
  if (auto* m = CarParentMover.get()) m->transform().localPosition = {0.0f, 0.0f, z};
}

// Unlike the carousel's position, this one is stored at once and survives Back().
void MainMenuController::CointainerPos(float x) { prefs(runtime()).set(keys::carNameContainer, x); }

// Copies the confirmed car, so it has to run after `vehical` has been written, as BuyVehical()
// does.
void MainMenuController::MainMenuCar_Setting() {
  prefs(runtime()).set(keys::MainMenu_Vehical, prefs(runtime()).get(keys::vehical));
}

// A refused index leaves the previous car and its buttons untouched. Otherwise `count` changes
// first, and the confirm button then acts on the car now shown.
void MainMenuController::right(int index) {
  if (!carIndexOk(index, "right()")) return;
  btnClickSound();
  count = index;
  // Hidden for each car and shown again in the star branch alone, so a star price does not linger
  // on the next car.
  hide(CarStar);
  const std::string& p = price[std::size_t(index)];
  if (auto* t = priceText.get()) t->text = p;
  auto showPrice = [&](bool on) {
    if (auto* t = priceText.get()) t->gameObject().setActive(on);
    show(priceLabel, on);
  };
  const int slot = starSlot(index);
  if (owned(index)) {
    hide(_lock);
    show(upgradeBtn);
    showPrice(false);
    setFace(nextSprite);
  } else if (slot < 0) {
    show(_lock);
    hide(upgradeBtn);
    showPrice(true);
    setFace(buySprite);
  } else {
    show(_lock);
    hide(upgradeBtn);
    // carIndexOk() says nothing about CarStars, so the slot is tested against its size here.
    if (auto* t = CarStarText.get()) t->text = slot < int(CarStars.size()) ? CarStars[std::size_t(slot)] : "";
    if (auto* t = CarStarNeed.get())
      t->text =
          "NEEDS " + std::to_string(GarageSettings::kStarRequirement[std::size_t(slot)]) + " STARS + " + p + " COINS";
    show(CarStar);
    // Only the star price is shown for a star car.
    showPrice(false);
    setFace(buySprite);
  }
  // vehicalList is left out: cars already browsed stay visible while the carousel slides past
  // them, until Back() hides the list.
  refs::hideAll(properties);
  refs::hideAll(CarsNames);
  refs::hideAll(highlighter);
  refs::showAt(vehicalList, index);
  refs::showAt(properties, index);
  refs::showAt(CarsNames, index);
  refs::showAt(highlighter, index);
  if (auto* cam = CameraMove::instance()) cam->target = vehicalList[std::size_t(index)];
}

// Confirms an owned car or buys a locked one, in two passes. The button's own press has `isbool`
// false and opens a panel; UnlockYes() sets it and calls again, and that pass repeats the tests
// before it charges.
void MainMenuController::BuyVehical() {
  const int i = count;
  if (!carIndexOk(i, "the confirm button")) return;
  Prefs p = prefs(runtime());
  auto* ads = Tessiro::AdManager::Instance();
  // Car 0 is settled before prices are read, so a bad price text cannot block it.
  if (i == 0) {
    // A second press during the wait must not queue a second load.
    if (isInvoking("Scene_Delay")) return;
    if (tutorial::at(runtime(), 4)) showHint(3, false);
    p.set(keys::vehical, 0);
    MainMenuCar_Setting();
    p.set(keys::carParentPosChanger, _carParentPosChanger);
    show(loading);
    invoke("Scene_Delay", kModeSelectionDelay, [this] { Scene_Delay(); });
    ads->RequestInterstitial();
    return;
  }
  // Read afresh on both passes, so a balance that changed while the panel was open is the one
  // tested and charged.
  earn = p.get(keys::earn);
  star = p.get(keys::TotalStars);
  if (owned(i)) {
    p.set(keys::vehical, i);
    MainMenuCar_Setting();
    p.set(keys::carParentPosChanger, _carParentPosChanger);
    runtime().loadScene(scenes::ModeSelection);
    ads->RequestInterstitial();
    return;
  }
  const std::optional<int32_t> coinPrice = parsePrice(price[std::size_t(i)]);
  const int slot = starSlot(i);
  // A coin car gets a star price of 0, which counts as valid; a star car without a readable
  // CarStars entry gets no value and is refused below.
  const std::optional<int32_t> starPrice =
      slot < 0 ? std::optional<int32_t>(0)
               : (slot < int(CarStars.size()) ? parsePrice(CarStars[std::size_t(slot)]) : std::nullopt);
  if (!coinPrice || !starPrice) {
    engine::logError("MainMenuController: car ", i, " has no valid price (", slot < 0 ? "price" : "price or CarStars",
                     "); it cannot be bought");
    return;
  }
  const int32_t t = star;
  const bool coinsOk = earn >= *coinPrice;
  // The requirement is a threshold, apart from the price. If a car needed 50 stars and cost 20, a
  // player with 49 would be refused and one with 50 would keep 30.
  const bool starsOk = slot < 0 || t >= GarageSettings::kStarRequirement[std::size_t(slot)];
  const int32_t needed = slot < 0 ? 0 : GarageSettings::kStarRequirement[std::size_t(slot)];
  const std::string coinsCost = std::to_string(*coinPrice) + " coins";
  // Coins are tested first, so a player short of both sees the message that names both.
  if (!coinsOk)
    showLockPanel(slot < 0 ? "Insufficient Coins" : "Insufficient Coins/Stars",
                  slot < 0 ? "It costs " + coinsCost + "; you have " + std::to_string(earn) + "."
                           : "It costs " + coinsCost + " and " + std::to_string(*starPrice) + " stars, and needs " +
                                 std::to_string(needed) + " stars in all.");
  else if (!starsOk)
    showLockPanel("Insufficient Stars",
                  "It needs " + std::to_string(needed) + " stars in all; you have " + std::to_string(t) + ".");
  else {
    if (auto* cost = UnlockCostText.get())
      cost->text = coinsCost + (slot < 0 ? std::string() : " and " + std::to_string(*starPrice) + " stars");
    // The confirmed pass opens this panel again as well; UnlockYes() hides it after the call
    // returns.
    show(UnlockPanel);
  }
  // The star requirement holds for the purchase too, so the star total never goes below zero.
  if (coinsOk && starsOk && isbool) {
    if (Unlock u = kPurchaseAchievement[i]) (ZephManager::Instance()->*u)();
    p.set(keys::UnlockVehical(i), 1);
    // Car 1 has a second unlock key, which must be set along with its ordinary one.
    if (i == 1) p.set(keys::CivicUnlock, 1);
    earn -= *coinPrice;
    p.set(keys::earn, earn);
    if (slot >= 0) {
      p.set(keys::TotalStars, t - *starPrice);
      hide(CarStar);
    }
    hide(_lock);
    if (auto* pt = priceText.get()) pt->gameObject().setActive(false);
    hide(priceLabel);
    setFace(nextSprite);
    isbool = false;
  }
  ads->RequestInterstitial();
}

// With 500 coins and a car at 300, the call below stores the unlock and 200 coins, and
// showTotals() then draws 200.
void MainMenuController::UnlockYes() {
  btnClickSound();
  isbool = true;
  BuyVehical();
  // A confirmation that could not complete must not leave the next press pre-confirmed.
  isbool = false;
  showTotals();
  hide(UnlockPanel);
  // Asks for ownership rather than assuming success, so a refused purchase keeps the buy face and
  // the hidden upgrade button.
  if (carIndexOk(count, "UnlockYes()") && owned(count)) {
    setFace(nextSprite);
    show(upgradeBtn);
  }
}

// `isbool` is still false here, so closing the panel charges nothing and the car can be tried
// again.
void MainMenuController::UnlockNo() {
  btnClickSound();
  hide(UnlockPanel);
}

void MainMenuController::LockOk() {
  btnClickSound();
  hide(lockPanel);
}

// Redraws the totals and the four stat bars of the car on show from the preferences; the other
// cars' bars are not touched.
void MainMenuController::TotalCoinsTextUpdate() {
  showTotals();
  Prefs p = prefs(runtime());
  if (auto* b = refs::at(speedProperty, count)) b->setFill(p.get(keys::SpeedFillBar(count)));
  if (auto* b = refs::at(nitroProperty, count)) b->setFill(p.get(keys::NitroFillBar(count)));
  if (auto* b = refs::at(accelProperty, count)) b->setFill(p.get(keys::AccelFillBar(count)));
  if (auto* b = refs::at(strProperty, count)) b->setFill(p.get(keys::StrFillBar(count)));
}

}  // namespace game
