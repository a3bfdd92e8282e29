/*
 * Runs a level from its start to a pause, a crash or a revive. start checks the chosen level and
 * car, places them, sets up banners, steering and sky, and lets the timer run; update then
 * advances the timer and the counting totals. Pause and crash each end in a step that silences the
 * sound, swaps the driving controls for a panel and sets the time scale to 0, normally after a 3 s
 * wait. isWin and crashed_ decide which of these may still act when its wait is over, and
 * ReviveReward leads from the fail panel back to driving.
 */
#include "game/race/GamePlayController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/CarSpec.h"
#include "engine/vehicle/CarVisual.h"
#include "engine/vehicle/VehicleSettings.h"
#include "game/ads/AdManager.h"
#include "game/flow/LoadingScript.h"
#include "game/flow/SceneNames.h"
#include "game/garage/CarModel.h"
#include "game/garage/CarPaint.h"
#include "game/garage/GarageCars.h"
#include "game/menus/levelselection.h"
#include "game/race/SteeringScheme.h"
#include "game/race/playercontroller.h"
#include "game/random/RunRandom.h"
#include "game/rewards/RewardManager.h"
#include "game/services/ZephManager.h"
#include "game/state/Keys.h"
#include "game/state/LevelStripPositions.h"
#include "game/state/Prefs.h"
#include "game/state/Refs.h"

namespace game {

namespace {
// A reference to an array of exactly kLevels floats: a position table of another length does not
// compile.
constexpr const float (&kContainerPos)[GamePlayController::kLevels] = kLevelStripPositions;
}  // namespace

void GamePlayController::start() {
  Prefs p = prefs(runtime());
  pauseAudio(false);
  // DrivingHud's start finds the track through this handle and level_, so this start has to run
  // before it.
  instance_ = engine::handleTo(this);
  setLevelRewardTarget(this);
  isLevelPaused = 0;
  if (auto* pf = runtime().service<engine::Platform>()) pf->setScreenNeverSleeps(true);
  setTimeScale(1.0f);

  // Every scene other than LevelsScene counts as the stunt mode, which has its own level and strip
  // position keys.
  stunt_ = runtime().activeSceneName() != scenes::LevelsScene;
  const auto& levelKey = stunt_ ? keys::SelectedLevel1 : keys::SelectedLevel;
  const int32_t storedLevel = playLevel;
  level_ = storedLevel;
  // The second test covers a scene that holds fewer level objects than kLevels.
  if (!GamePlayController::isLevel(level_) || level_ >= int(levels.size())) {
    engine::logWarn("GamePlayController: stored \"", levelKey.name, "\" = ", storedLevel,
                    " is not a level 0..14; playing level 0");
    level_ = 0;
  }
  for (int i = 0; i < int(levels.size()); ++i) refs::show(levels[std::size_t(i)], i == level_);
  if (auto* t = levelNumber.get())
    t->text = userLevel.empty() ? "Level : " + std::to_string(level_ + 1) : userLevelName;

  placeCar();

  if (!p.has(keys::CarControl)) {
    p.setFirst(keys::CarControl, 0);
    p.setFirst(keys::CivicUnlock, 0);
  }
  p.createIfMissing(keys::Rateus);
  p.setFirst(keys::LikePanel, 1);
  p.setFirst(keys::Next, 1);

  // Takes the stored number, not the corrected level_: a stored 20 plays level 0 but fails isLevel
  // in the call, so the saved strip position stays as it was.
  if (userLevel.empty()) levelSelectionContainerPos(storedLevel);

  auto* ads = Tessiro::AdManager::Instance();
  ads->HideBanner02();
  if (ads->ShowAdsForTimeCheck()) {
    ads->HideBrisaBannerRectangle();
    ads->ShowBanner();
  }
  carControl();
  pickSky();
  istimerRuning = true;
}

// Makes the player's car from its template at the spawn point. Tuning, paint and physics are set
// before the car is switched on, so it does not drive a frame without them.
void GamePlayController::placeCar() {
  const int32_t stored = playCar;
  vehicle_ = stored;
  // An empty list fails this test too, so both messages are logged; car then stays unset and start
  // goes on without one.
  if (vehicle_ < 0 || vehicle_ >= int(vehicals.size())) {
    engine::logWarn("GamePlayController: stored \"vehical\" = ", stored, " is not a car 0..", int(vehicals.size()) - 1,
                    "; driving car 0");
    vehicle_ = 0;
  }
  if (vehicals.empty()) {
    engine::logError("GamePlayController: the scene holds no car templates");
    return;
  }
  engine::GameObject* spawn = runtime().find("SpawnPoint");
  // Without a spawn point the car stands at the origin, unrotated, and the error below is logged.
  glm::vec3 pos = spawn ? spawn->transform().position() : glm::vec3(0.0f);
  glm::quat rot = spawn ? spawn->transform().rotation() : glm::quat(1, 0, 0, 0);
  if (!spawn) engine::logError("GamePlayController: no object named \"SpawnPoint\" in the level");
  engine::GameObject& c = runtime().instantiate(vehicals[std::size_t(vehicle_)], pos, rot);
  car = c.handle();

  const auto& cars = garageCars(runtime()).cars;
  if (auto* cc = c.getComponent<engine::CarController>()) startCarModel(*cc, vehicle_);
  // The garage's paint (body, trim, wheels), applied whenever the car is enabled.
  if (vehicle_ < int(cars.size())) addCarColorChanger(c, cars[std::size_t(vehicle_)]);
  if (auto* rb = c.getComponent<engine::Rigidbody>()) rb->setKinematic(false);
  c.setActive(true);
  refs::show(vrocCamera);
  if (auto* cc = c.getComponent<engine::CarController>()) cc->setEnabled(true);
}

void GamePlayController::pickSky() {
  const int n = int(skyboxes.size());
  if (n < 2) return;  // the draw runs from 0 to N - 2: with one sky there is nothing to draw
  std::uniform_int_distribution<int> d(0, n - 2);
  const int sky = skyboxes[std::size_t(d(runRandom(runtime())))];
  if (useSky)
    useSky(sky);
  else if (auto* rs = runtime().service<engine::RenderSettings>())
    rs->useSky(sky);
}

void GamePlayController::update() {
  if (istimerRuning) timer += time().deltaTime;
  // Both counters climb by their whole steps; the frame that would pass the total shows the
  // total itself, so the panel ends on what was paid, not on the last step below it.
  if (isScoreRound) {
    // Ten points a frame: a score of 25 shows 10, 20, 25.
    scoreCounter += 10;
    if (scoreCounter >= score) {
      scoreCounter = score;
      isScoreRound = false;
    }
    if (auto* t = scoreText.get()) t->text = std::to_string(scoreCounter);
  }
  if (isCoinsRound) {
    // The step must be above 0 when there are coins to count, or the round would not end. With a
    // step of 100, 250 coins show as 100, 200, 250.
    coinsCounter += addder;
    if (coinsCounter >= run.coins) {
      coinsCounter = run.coins;
      isCoinsRound = false;
    }
    playOnce(scoreCountSound);
    if (auto* t = coinsText.get()) t->text = std::to_string(coinsCounter);
    // Added in 64 bits and capped, as a nearly full wallet plus the coins could overflow 32 bits;
    // the text stops at 2147483647.
    if (auto* t = totalCoinsShow.get())
      t->text = std::to_string(std::min<int64_t>(int64_t(walletBefore_) + coinsCounter, INT32_MAX));
  }
}

// crashed_ is set at once and the panel follows 3 s later, so a pause is refused in between. A
// crash after the finish leaves the flag alone, and Fail_Delay then shows nothing.
void GamePlayController::Fail() {
  if (!isWin) crashed_ = true;
  invoke("Fail_Delay", 3.0, [this] { Fail_Delay(); });
}

void GamePlayController::Fail_Delay() {
  // A "Paus" pressed just before the crash has put this overlay up, and pauseStep returns early
  // after a crash without hiding it.
  refs::hide(loading);
  if (isWin) return;
  pauseAudio(true);
  refs::hide(drivingControls);
  refs::show(failPanel);
  upperBarEnabler();
  refs::hide(RevivePanel);
  setTimeScale(0.0f);
  auto* ads = Tessiro::AdManager::Instance();
  if (ads->ShowAdsForTimeCheck()) {
    ads->HideBanner();
    ads->HideBrisaBannerRectangle();
  }
  // Up to tutorial step 15 a crash brings neither the top banner nor the interstitial.
  if (prefs(runtime()).get(keys::TutStates) > 15) {
    ads->ShowBanner02();
    ads->ExecuteSequence_Interstitial(0);
  }
}

// Shows the bar with the totals as saved. While the coins are counted up, update overwrites the
// coin total with its own running value.
void GamePlayController::upperBarEnabler() {
  Prefs p = prefs(runtime());
  refs::show(upperBar);
  if (auto* t = totalScorShow.get()) t->text = std::to_string(p.get(keys::Score));
  if (auto* t = totalCoinsShow.get()) t->text = std::to_string(p.get(keys::earn));
  if (auto* t = StarText.get()) t->text = std::to_string(p.get(keys::TotalStars));
}

void GamePlayController::carControl() {
  applyStoredSteering(runtime(), prefs(runtime()).get(keys::CarControl), {tildaybtn, steeringbtn, LRbtn});
}

void GamePlayController::levelSelectionContainerPos(int n) {
  if (!GamePlayController::isLevel(n)) return;
  prefs(runtime()).set(stunt_ ? keys::ContainerPos1 : keys::ContainerPos, kContainerPos[n]);
}

void GamePlayController::btnClickSound() {
  // Any stored value other than exactly 1 keeps the click silent.
  if (prefs(runtime()).get(keys::Sound) != 1.0f) return;
  if (auto* o = soundPlay.get())
    if (auto* a = o->getComponent<engine::AudioSource>()) {
      a->setMute(false);
      a->play();
    }
}

void GamePlayController::playOnce(const engine::ClipRef& clip) {
  if (!clip) return;
  if (auto* a = gameObject().getComponent<engine::AudioSource>()) a->playOneShot(clip);
}

void GamePlayController::setTimeScale(float s) { runtime().time().timeScale = s; }

void GamePlayController::pauseAudio(bool paused) {
  if (auto* d = runtime().service<engine::AudioDevice>()) d->setPaused(paused);
}

// The end of both ways into a pause: the delayed one from "Paus" and the immediate one from
// pauseAtOnce.
void GamePlayController::pauseStep() {
  // A finish or a crash within the 3 s has taken the run over: a pause panel would freeze its panels.
  if (isWin || crashed_) return;
  refs::hide(loading);
  btnClickSound();
  pauseAudio(true);
  refs::hide(drivingControls);
  refs::show(pausPanel);
  upperBarEnabler();
  setTimeScale(0.0f);
  auto* ads = Tessiro::AdManager::Instance();
  if (ads->ShowAdsForTimeCheck()) {
    ads->HideBanner();
    ads->HideBrisaBannerRectangle();
  }
  if (prefs(runtime()).get(keys::TutStates) > 15) ads->ShowBanner02();
}

void GamePlayController::pauseAtOnce() {
  engine::GameObject* paus = runtime().find("Paus");
  const bool pausing = isInvoking("pauseStep");
  // With no pause waiting, a visible "Paus" button is the sign that the run can be paused; a
  // hidden or absent one makes the call do nothing.
  if (isWin || crashed_ || (!pausing && !(paus && paus->activeInHierarchy()))) return;
  // Otherwise the waiting step would run a second time. If the focus goes 1 s after the press, the
  // panel comes now and the other 2 s are dropped.
  cancelInvoke("pauseStep");
  // What "Paus" does ahead of its wait, without the overlay; when a pause is already waiting, the
  // press has done this.
  if (!pausing) {
    LoadingScript::Loading_Index = 2;
    isLevelPaused = 1;
    auto* ads = Tessiro::AdManager::Instance();
    ads->RequestInterstitial();
    if (ads->ShowAdsForTimeCheck()) ads->HideBanner();
  }
  pauseStep();
}

// Undoes Fail_Delay and then hands over to the car. Panels, time and the crash flag are put right
// first, so that the revived car starts in a running level.
void GamePlayController::ReviveReward() {
  pauseAudio(false);
  refs::hide(RevivePanel);
  // The revived car must be drivable: close the fail panel and let time run again.
  refs::hide(failPanel);
  refs::hide(upperBar);
  refs::show(drivingControls);
  setTimeScale(1.0f);
  // From here the run can be paused again, and a later crash can set the flag anew.
  crashed_ = false;
  // Back to driving as from "Resume": the fail panel's top banner would cover the HUD and the scheme buttons.
  auto* ads = Tessiro::AdManager::Instance();
  ads->HideBanner02();
  if (ads->ShowAdsForTimeCheck()) {
    ads->ShowBanner();
    ads->HideBrisaBannerRectangle();
  }
  if (auto* pc = playercontroller::instance()) pc->Revive();
}

void GamePlayController::onDestroy() {
  // Both calls name this controller, so that one which has already taken its place stays
  // registered.
  clearLevelRewardTarget(this);
  if (instance_.get() == this) instance_.reset();
}

}  // namespace game
