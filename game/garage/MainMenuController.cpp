/*
 * Runs the main view of the menu scene and leads from it into the garage. start() checks the
 * scene's wiring, creates missing preferences, shows the confirmed car and applies the stored
 * volumes and quality. Preferences hold the lasting state: button handlers write them, and
 * update() redraws the totals when a balance differs from the one last drawn. `count` is the car
 * on show and picks its entry in the per-car lists, while the stored `vehical` is the confirmed
 * car Back() returns to. Tutorial progress is one stored number, which a handler advances when it
 * matches that handler's step.
 */
#include "game/garage/MainMenuController.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Platform.h"
#include "engine/render/QualitySettings.h"
#include "game/ads/AdManager.h"
#include "game/camera/CameraMove.h"
#include "game/flow/SceneNames.h"
#include "game/flow/SplashScript.h"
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
// Hints are picked by fixed numbers from 0 to 8, so checkScene() tests TutStates against this
// count.
constexpr int kHints = 9;
constexpr int kQualitySteps = 3;
constexpr double kHintDelay = 0.5;
constexpr double kOkHintDelay = 0.05;
// The strip's height is fixed; its x position alone is stored and restored.
constexpr float kStripY = -3.700012f;
}  // namespace

void MainMenuController::start() {
  checkScene();
  auto* ads = Tessiro::AdManager::Instance();
  ads->HideBanner02();
  if (ads->ShowAdsForTimeCheck()) {
    ads->HideBanner();
    ads->HideBrisaBannerRectangle();
  }
  show(MainBg);
  // Callers of instance() find this controller from here on, not from its construction.
  instance_ = engine::handleTo(this);
  // A level may have left the sound paused or the game slowed.
  if (auto* dev = runtime().service<engine::AudioDevice>()) dev->setPaused(false);
  runtime().time().timeScale = 1.0f;

  CarPreferenceSet();
  Prefs p = prefs(runtime());
  p.createIfMissing(keys::Music);
  p.createIfMissing(keys::Sound);
  p.createIfMissing(keys::MainMenu_Vehical);
  // The starting wallet goes with a missing "Score" only, so it is never granted twice.
  if (!p.has(keys::Score)) {
    p.setFirst(keys::Score, 0);
    p.setFirst(keys::earn, keys::earn.first);
    p.setFirst(keys::TotalStars, 0);
  }
  p.createIfMissing(keys::vehical);
  // Comes after the wallet block, so a first run shows the starting balances.
  showTotals();

  // An unusable stored index shows car 0 for this run; the preference itself is left as it was.
  int v = p.get(keys::vehical);
  if (!carIndexOk(v, "the stored \"vehical\"")) v = 0;
  refs::showAt(vehicalList, v);
  refs::showAt(properties, v);
  refs::showAt(CarsNames, v);
  refs::showAt(highlighter, v);
  count = v;

  // The tutorial state is read when the call fires, not here, so a change made during the half
  // second counts.
  invoke("TutState", kHintDelay, [this] { TutState(); });
  p.createIfMissing(keys::carNameContainer);
  p.createIfMissing(keys::Quality);
  invoke("UpgradeState", kHintDelay, [this] { UpgradeState(); });
  // CointainerPos() stored this x, so the strip reopens where the player left it.
  if (auto* strip = carNameContainer.get()) strip->anchoredPosition = {p.get(keys::carNameContainer), kStripY};
  QualitySetting();
  volumes();
  UpgradCarPrefrenceSetting();
  p.createIfMissing(keys::carParentPosChanger);
  // Needs the preference created just above. Carousel and target are both placed, so the menu does
  // not open with a slide from the builder's position.
  placeCarousel(p.get(keys::carParentPosChanger));
}

// start() runs this before it uses the fields. Per-car lists are tested against the garage's car
// count because one index, `count`, is used across them.
void MainMenuController::checkScene() {
  refs::Check c("MainMenuController in \"" + runtime().activeSceneName() + "\"");
  const std::size_t cars = GarageSettings::kCars;
  c.one(MainBg, "MainBg").one(CarBg, "CarBg").one(_settingPanel, "_settingPanel").one(_exitPanel, "_exitPanel");
  c.one(freeCoinsPanel, "freeCoinsPanel").one(_musicSlider, "_musicSlider").one(_SoundSlider, "_SoundSlider");
  c.one(sound, "sound").list(lowHigh, kQualitySteps, "lowHigh").list(TutStates, kHints, "TutStates");
  c.one(coinsText, "coinsText").one(totalCoins, "totalCoins").one(scoreText, "scoreText");
  c.one(totalCarSoretext, "totalCarSoretext").one(StarText, "StarText").one(totalStarText, "totalStarText");
  c.one(property, "property").one(disableonUpgrade, "disableonUpgrade").one(upgradeHide, "upgradeHide");
  c.one(upgradeBtn, "upgradeBtn").one(upgradeParent, "upgradeParent").one(upgradeParentPanel, "upgradeParentPanel");
  c.list(upgradePanel, cars, "upgradePanel").list(colorPickerList, cars, "colorPickerList");
  c.one(simpleExit, "simpleExit").one(ExitUpgradePanel, "ExitUpgradePanel").one(ExitUpgradeMain, "ExitUpgradeMain");
  c.list(vehicalList, cars, "vehicalList").list(properties, cars, "properties").list(CarsNames, cars, "CarsNames");
  c.list(highlighter, cars, "highlighter").list(speedProperty, cars, "speedProperty");
  c.list(nitroProperty, cars, "nitroProperty").list(accelProperty, cars, "accelProperty");
  c.list(strProperty, cars, "strProperty");
  c.list(speedText, cars, "speedText").list(nitroText, cars, "nitroText").list(accelText, cars, "accelText");
  c.list(steeringText, cars, "steeringText").list(speedCoinsText, cars, "speedCoinsText");
  c.list(nitroCoinsText, cars, "nitroCoinsText").list(accelCoinsText, cars, "accelCoinsText");
  c.list(steeringCoinsText, cars, "steeringCoinsText");
  c.one(upGradedPanel, "upGradedPanel").one(lowBalancePanel, "lowBalancePanel");
  c.one(priceText, "priceText").one(CarStarText, "CarStarText").one(priceLabel, "priceLabel").one(CarStar, "CarStar");
  c.one(_lock, "_lock").one(nextbtn, "nextbtn").one(UnlockPanel, "UnlockPanel").one(lockPanel, "lockPanel");
  c.one(UnlockCostText, "UnlockCostText").one(LockDetailText, "LockDetailText");
  c.one(loading, "loading").one(CarParent, "CarParent").one(CarParentMover, "CarParentMover");
  c.one(carNameContainer, "carNameContainer");
  // Demands an exact count: an extra price is reported as well as a missing one, since either
  // suggests that prices and cars are out of step.
  auto sizeOf = [&](const char* field, std::size_t got, std::size_t want) {
    if (got != want)
      c.fail("`" + std::string(field) + "` holds " + std::to_string(got) + " entries, expected " +
             std::to_string(want));
  };
  // The number in the message is the position in the list. For CarStars that is a star slot, not a
  // car: CarStars[1] belongs to car 4.
  auto wholeNumbers = [&](const char* field, const std::vector<std::string>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i)
      if (!parsePrice(texts[i]))
        c.fail("`" + std::string(field) + "[" + std::to_string(i) + "]` \"" + texts[i] +
               "\" is not a whole number; that car cannot be bought");
  };
  sizeOf("price", price.size(), cars);
  sizeOf("CarStars", CarStars.size(), GarageSettings::kStarCars);
  wholeNumbers("price", price);
  wholeNumbers("CarStars", CarStars);
}

void MainMenuController::CarPreferenceSet() {
  Prefs p = prefs(runtime());
  // Starts at 1 because owned() accepts car 0 without reading a key.
  for (int i = 1; i <= 10; ++i) p.createIfMissing(keys::UnlockVehical(i));
}

void MainMenuController::showTotals() {
  Prefs p = prefs(runtime());
  // The drawn values are kept in members before the texts are written; update() compares against
  // them, so skipping this step would make it redraw on each frame.
  shownEarn_ = p.get(keys::earn);
  shownScore_ = p.get(keys::Score);
  shownStars_ = p.get(keys::TotalStars);
  const std::string coins = std::to_string(shownEarn_);
  const std::string score = std::to_string(shownScore_);
  const std::string stars = std::to_string(shownStars_);
  for (auto* t : {totalCoins.get(), coinsText.get()})
    if (t) t->text = coins;
  for (auto* t : {scoreText.get(), totalCarSoretext.get()})
    if (t) t->text = score;
  for (auto* t : {StarText.get(), totalStarText.get()})
    if (t) t->text = stars;
}

void MainMenuController::update() {
  {
    Prefs p = prefs(runtime());
    // Compares three numbers per frame and rebuilds the strings only after a change, whichever
    // code made it.
    if (p.get(keys::earn) != shownEarn_ || p.get(keys::Score) != shownScore_ || p.get(keys::TotalStars) != shownStars_)
      showTotals();
  }
  engine::GameObject* carousel = CarParent.get();
  engine::GameObject* mover = CarParentMover.get();
  // The totals are handled above this return, so they keep following the wallet even without a
  // carousel.
  if (!carousel || !mover) return;
  // Moves at `speed` units per second and lands exactly on the target.
  const glm::vec3 from = carousel->transform().position();
  // World positions are compared here, while placeCarousel() and CarContainer_Mover() write local
  // ones; the two objects need parents that agree for the carousel to end at the z it was given.
  const glm::vec3 to = mover->transform().position();
  const glm::vec3 d = to - from;
  const float dist = glm::length(d);
  const float step = speed * time().deltaTime;
  // At speed 40 and a frame of 0.02 s the step is 0.8 units: from 10 units away the carousel
  // covers 0.08 of the gap, and from 0.8 or less it takes the target's position, so it cannot
  // overshoot. The same test keeps a zero distance out of the division.
  carousel->transform().setPosition(dist <= step || dist <= 0.0f ? to : from + d * (step / dist));
}

// Moves target and carousel together, unlike CarContainer_Mover(), which moves the target and lets
// update() slide the carousel after it. The member keeps z so that a later confirmation can store
// it.
void MainMenuController::placeCarousel(float z) {
  for (auto* o : {CarParentMover.get(), CarParent.get()})
    if (o) o->transform().localPosition = {0.0f, 0.0f, z};
  _carParentPosChanger = z;
}

// ---- settings -------------------------------------------------------------------

engine::AudioSource* MainMenuController::clickSource() const {
  // Null when the object is gone or carries no AudioSource; callers test for it and stay silent.
  engine::GameObject* o = sound.get();
  return o ? o->getComponent<engine::AudioSource>() : nullptr;
}

void MainMenuController::volumes() {
  Prefs p = prefs(runtime());
  if (auto* s = _musicSlider.get()) {
    // The volume below is taken from the slider rather than the preference, so what is heard
    // matches what the slider shows.
    s->setValue(p.get(keys::Music), false);
    // A run that started on this scene has no splash, hence no menu music.
    if (auto* m = SplashScript::menuMusic()) m->setVolume(s->value());
  }
  if (auto* s = _SoundSlider.get()) {
    s->setValue(p.get(keys::Sound), false);
    if (auto* c = clickSource()) c->setVolume(s->value());
  }
}

void MainMenuController::MusicSlider() {
  auto* s = _musicSlider.get();
  if (!s) return;
  // Stored on each slider event, so there is no separate save step when the settings panel closes.
  prefs(runtime()).set(keys::Music, s->value());
  if (auto* m = SplashScript::menuMusic()) m->setVolume(s->value());
}

void MainMenuController::SoundSlider() {
  auto* s = _SoundSlider.get();
  if (!s) return;
  prefs(runtime()).set(keys::Sound, s->value());
  if (auto* c = clickSource()) c->setVolume(s->value());
}

void MainMenuController::btnClickSound() {
  if (auto* c = clickSource()) {
    // Unmuting and stopping first lets a quick second press start the click afresh instead of
    // leaving the old one running.
    c->setMute(false);
    c->stop();
    c->play();
  }
}

void MainMenuController::applyQuality(int step) {
  // Steps 0, 1 and 2 become engine levels 1, 3 and 5. Callers pass a step in that range; it is not
  // tested here.
  if (auto* q = runtime().service<engine::QualitySettings>()) q->setLevel(2 * step + 1);
  refs::hideAll(lowHigh);
  refs::showAt(lowHigh, step);
}

void MainMenuController::QualitySetting() {
  int q = prefs(runtime()).get(keys::Quality);
  refs::hideAll(lowHigh);
  // With a stored value outside the range, no indicator is lit and the engine's level stays as it
  // is, until quality() or quality1() stores a valid one.
  if (q >= 0 && q < kQualitySteps) applyQuality(q);
}

// One step up, stopping at the top: 0 becomes 1, 1 becomes 2, and 2 stays 2 without being applied
// again.
void MainMenuController::quality() {
  int q = prefs(runtime()).get(keys::Quality);
  // Stored values outside 0..2 are repaired without touching the screen.
  if (q == 0 || q == 1) applyQuality(q + 1);
  // Everything except 0 ends as 2, so a stray 7 or -1 is stored as 2 too.
  prefs(runtime()).set(keys::Quality, q == 0 ? 1 : 2);
}

// One step down, the mirror of quality(): 2 becomes 1, 1 becomes 0, and any other value is stored
// as 0.
void MainMenuController::quality1() {
  int q = prefs(runtime()).get(keys::Quality);
  if (q == 1 || q == 2) applyQuality(q - 1);
  prefs(runtime()).set(keys::Quality, q == 2 ? 1 : 0);
}

// ---- buttons ----------------------------------------------------------------------

void MainMenuController::ButtonClick(engine::Button& button) {
  // One handler serves many buttons and tells them apart by object name, so renaming a button in
  // the scene builder disconnects it here without an error; an unknown name does nothing.
  const std::string& name = button.gameObject().name();
  if (name == "Play") {
    playPressed();
  } else if (name == "Upgrade") {
    upgradePressed();
  } else if (name == "ExitUpgradePanel") {
    // This exit leaves `property` on screen, while "UpgradeExit" below hides it and can also
    // finish the tutorial's upgrade part.
    closeUpgradeView();
    show(upgradeHide);
  } else if (name == "UpgradeExit") {
    closeUpgradeView();
    show(upgradeHide);
    hide(property);
    // State 15 is set by StateOK(). Storing 16 makes the achievement call a single event, since
    // later exits no longer match.
    if (tutorial::at(runtime(), 15)) {
      showHint(8, false);
      tutorial::store(runtime(), 16);
      ZephManager::Instance()->UnlockAchievment01();
    }
  } else if (name == "FreeCoins") {
    show(freeCoinsPanel);
  } else if (name == "Back") {
    hide(freeCoinsPanel);
  } else if (name == "Setting") {
    btnClickSound();
    show(_settingPanel);
  } else if (name == "SettingExit") {
    hide(_settingPanel);
    btnClickSound();
  } else if (name == "Exit") {
    btnClickSound();
    show(_exitPanel);
  } else if (name == "No") {
    btnClickSound();
    hide(_exitPanel);
  } else if (name == "Yes") {
    // The runtime is asked to quit as well, so the button works when no Platform service is
    // registered.
    if (auto* pf = runtime().service<engine::Platform>()) pf->quit();
    runtime().requestQuit();
  }
}

// "Play": from the main view to the garage, on the confirmed car.
void MainMenuController::playPressed() {
  Prefs p = prefs(runtime());
  // The two tests run in sequence on purpose: a press at state 2 stores 3, matches the next test
  // at once, swaps hint 1 for hint 3 and ends at 4. A press at 3 joins halfway.
  if (tutorial::at(runtime(), 2)) {
    showHint(1, false);
    tutorial::store(runtime(), 3);
  }
  if (tutorial::at(runtime(), 3)) {
    showHint(3);
    tutorial::store(runtime(), 4);
  }
  show(property);
  // Browsing changes the member but not the preference, so this stored value is what Back() can
  // return to until a car is confirmed.
  p.set(keys::carParentPosChanger, _carParentPosChanger);
  int v = p.get(keys::vehical);
  // Resets the car on show to the confirmed one; the upgrade view and the confirm button work on
  // `count`.
  count = carIndexOk(v, "the stored \"vehical\"") ? v : 0;
  show(disableonUpgrade);
  btnClickSound();
  show(CarBg);
  hide(MainBg);
  hide(_lock);
  // The car on show is the confirmed one, always owned: the star price or the
  // hidden upgrade button of a car browsed before "Back" must not stay with it.
  hide(CarStar);
  show(upgradeBtn);
  // The fallback to car 0 can meet an empty price list, hence the second test of the index.
  if (auto* t = priceText.get()) t->text = count < int(price.size()) ? price[std::size_t(count)] : "";
  if (auto* t = priceText.get()) t->gameObject().setActive(false);
  hide(priceLabel);
  setFace(nextSprite);
  // Players still in the tutorial get no interstitial on this button.
  if (tutorial::complete(runtime())) {
    auto* ads = Tessiro::AdManager::Instance();
    ads->ExecuteSequence_Interstitial(0);
    ads->RequestInterstitial();
  }
}

// "Upgrade": the garage's upgrade view of the car on show.
void MainMenuController::upgradePressed() {
  show(upgradeParent);
  show(upgradeParentPanel);
  // closeUpgradeView() hides the entries at `count` again, so `count` must not change while the
  // upgrade view is open.
  refs::showAt(upgradePanel, count);
  hide(disableonUpgrade);
  hide(simpleExit);
  show(ExitUpgradePanel);
  show(ExitUpgradeMain);
  refs::showAt(colorPickerList, count);
  UpgradePanel_Text();
  hide(upgradeBtn);
  hide(upgradeHide);
  show(property);
  // Storing 11 here is what lets the delayed upgradeTutorial() show hint 4; at other states that
  // call does nothing.
  if (tutorial::at(runtime(), 10)) {
    showHint(2, false);
    tutorial::store(runtime(), 11);
  }
  invoke("upgradeTutorial", kHintDelay, [this] { upgradeTutorial(); });
}

// Undoes upgradePressed() except for `upgradeHide` and `property`, which each calling button
// settles for itself.
void MainMenuController::closeUpgradeView() {
  show(simpleExit);
  hide(ExitUpgradePanel);
  hide(ExitUpgradeMain);
  refs::showAt(upgradePanel, count, false);
  hide(upgradeParentPanel);
  hide(upgradeParent);
  show(disableonUpgrade);
  refs::showAt(colorPickerList, count, false);
  show(upgradeBtn);
}

void MainMenuController::Back() {
  Prefs p = prefs(runtime());
  // Browsing that was not confirmed is undone.
  placeCarousel(p.get(keys::carParentPosChanger));
  // Whole lists are hidden because browsing may have left several cars visible, not just the last
  // one.
  refs::hideAll(vehicalList);
  refs::hideAll(highlighter);
  refs::hideAll(properties);
  refs::hideAll(CarsNames);
  hide(property);
  btnClickSound();
  show(MainBg);
  hide(CarBg);
  int s = p.get(keys::vehical);
  if (!carIndexOk(s, "the stored \"vehical\"")) s = 0;
  refs::showAt(vehicalList, s);
  refs::showAt(highlighter, s);
  refs::showAt(properties, s);
  refs::showAt(CarsNames, s);
  // The main view invites a drag on the car it shows, not on the one last browsed.
  if (auto* cam = CameraMove::instance())
    if (auto* car = refs::at(vehicalList, s)) cam->target = car->handle();
  // Purchases in the garage changed the balances the main view shows.
  showTotals();
  auto* ads = Tessiro::AdManager::Instance();
  ads->ExecuteSequence_Interstitial(0);
  ads->RequestInterstitial();
}

void MainMenuController::Achievement() { ZephManager::Instance()->ShowAchievement(); }
void MainMenuController::LeaderBoard() { ZephManager::Instance()->ShowLeaderboard(); }
void MainMenuController::Scene_Delay() { runtime().loadScene(scenes::ModeSelection); }

// ---- tutorial -------------------------------------------------------------------

void MainMenuController::showHint(int n, bool on) { refs::showAt(TutStates, n, on); }

// On a first run the missing state shows hint 0 and stores 0. StateOK() then stores 1 and calls
// back here, which shows hint 1 and stores 2, the state "Play" waits for.
void MainMenuController::TutState() {
  if (!tutorial::exists(runtime())) {
    showHint(0);
    tutorial::store(runtime(), 0);
  }
  if (tutorial::at(runtime(), 1)) {
    showHint(1);
    tutorial::store(runtime(), 2);
  }
}

// Serves the OK of several hints: all are hidden first, then the stored state decides which one
// follows.
void MainMenuController::StateOK() {
  runtime().time().timeScale = 1.0f;
  refs::hideAll(TutStates);
  if (tutorial::at(runtime(), 0)) {
    tutorial::store(runtime(), 1);
    invoke("TutState", kOkHintDelay, [this] { TutState(); });
  }
  if (tutorial::at(runtime(), 12)) {
    showHint(5, false);
    tutorial::store(runtime(), 13);
  }
  // Tested after the store of 13 above, so one press at state 12 goes straight on to hint 6.
  // States 14 and 15 are chained the same way below.
  if (tutorial::at(runtime(), 13)) showHint(6);
  if (tutorial::at(runtime(), 14)) {
    showHint(7, false);
    tutorial::store(runtime(), 15);
  }
  if (tutorial::at(runtime(), 15)) showHint(8);
}

// Brings hint 2 up when the menu starts at state 10; pressing "Upgrade" hides it.
void MainMenuController::UpgradeState() {
  if (tutorial::at(runtime(), 10)) showHint(2);
}

void MainMenuController::upgradeTutorial() {
  if (tutorial::at(runtime(), 11)) showHint(4);
}

}  // namespace game
