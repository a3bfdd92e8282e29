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
#include "game/rewards/RewardManager.h"
#include "game/services/ZephManager.h"
#include "game/state/Keys.h"
#include "game/state/LevelStripPositions.h"
#include "game/state/Prefs.h"
#include "game/state/Refs.h"

namespace game {

namespace {
struct CoinRow {
  int32_t base;
  float factor;
  int32_t step;
};
// Level 14's base of 7000 (not 15000) is how the game pays its last level.
constexpr CoinRow kCoinTable[GamePlayController::kLevels] = {
    {2000, 1.7f, 10},   {2000, 1.7f, 10},  {3000, 1.4f, 18},   {4000, 1.1f, 20},   {5000, 1.0f, 25},
    {6000, 0.9f, 30},   {7000, 0.8f, 35},  {8000, 0.8f, 40},   {9000, 0.8f, 45},   {10000, 0.8f, 50},
    {11000, 0.75f, 50}, {12000, 0.7f, 50}, {13000, 0.68f, 50}, {14000, 0.67f, 50}, {7000, 0.66f, 50}};

constexpr const float (&kContainerPos)[GamePlayController::kLevels] = kLevelStripPositions;

bool inLevels(int n) { return n >= 0 && n < GamePlayController::kLevels; }

std::mt19937& skyRandom() {
  static std::mt19937 r{std::random_device{}()};
  return r;
}
}  // namespace

std::string formatRunTime(float seconds) {
  // Rounded as a whole before the split, so 59.6 s reads "1 : 00", never "0 : 60".
  const long total = std::lround(std::max(seconds, 0.0f));
  const int minutes = int(total / 60);
  const int rest = int(total % 60);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d : %02d", minutes, rest);
  return buf;
}

int starBand(float t) {
  if (t >= 10.0f && t < 50.0f) return 3;
  if (t >= 50.0f && t < 90.0f) return 2;
  if (t >= 90.0f) return 1;
  return 0;
}

int32_t starBonus(int n, int band) {
  if (!inLevels(n)) return 0;
  const CoinRow& r = kCoinTable[n];
  // Integer quotient first, then single precision: 1.7f * 750 truncates to 1275, not 1274.
  const int32_t q = band * r.base / 8;
  const float f = float(q) * r.factor;
  return int32_t(f);
}

int32_t coinStep(int n) { return inLevels(n) ? kCoinTable[n].step : 0; }

void GamePlayController::start() {
  Prefs p = prefs();
  pauseAudio(false);
  instance_ = engine::handleTo(this);
  setLevelRewardTarget(this);
  isLevelPaused = 0;
  if (auto* pf = runtime().service<engine::Platform>()) pf->setScreenNeverSleeps(true);
  setTimeScale(1.0f);

  stunt_ = runtime().activeSceneName() != scenes::LevelsScene;
  const auto& levelKey = stunt_ ? keys::SelectedLevel1 : keys::SelectedLevel;
  const int32_t storedLevel = playLevel;
  level_ = storedLevel;
  if (!inLevels(level_) || level_ >= int(levels.size())) {
    engine::logWarn("GamePlayController: stored \"", levelKey.name, "\" = ", storedLevel,
                    " is not a level 0..14; playing level 0");
    level_ = 0;
  }
  for (int i = 0; i < int(levels.size()); ++i) refs::show(levels[std::size_t(i)], i == level_);
  if (auto* t = levelNumber.get()) t->text = "Level : " + std::to_string(level_ + 1);

  placeCar();

  if (!p.has(keys::CarControl)) {
    p.setFirst(keys::CarControl, 0);
    p.setFirst(keys::CivicUnlock, 0);
  }
  p.createIfMissing(keys::Rateus);
  p.setFirst(keys::LikePanel, 1);
  p.setFirst(keys::Next, 1);

  levelSelectionContainerPos(storedLevel);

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

void GamePlayController::placeCar() {
  const int32_t stored = playCar;
  vehicle_ = stored;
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
  glm::vec3 pos = spawn ? spawn->transform().position() : glm::vec3(0.0f);
  glm::quat rot = spawn ? spawn->transform().rotation() : glm::quat(1, 0, 0, 0);
  if (!spawn) engine::logError("GamePlayController: no object named \"SpawnPoint\" in the level");
  engine::GameObject& c = runtime().instantiate(vehicals[std::size_t(vehicle_)], pos, rot);
  car = c.handle();

  const auto& cars = garageCars().cars;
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
  const int sky = skyboxes[std::size_t(d(skyRandom()))];
  if (useSky)
    useSky(sky);
  else if (auto* rs = runtime().service<engine::RenderSettings>())
    rs->useSky(sky);
}

void GamePlayController::update() {
  if (istimerRuning) timer += time().deltaTime;
  if (isScoreRound) {
    scoreCounter += 10;
    if (scoreCounter > score)
      isScoreRound = false;
    else if (auto* t = scoreText.get())
      t->text = std::to_string(scoreCounter);
  }
  if (isCoinsRound) {
    coinsCounter += addder;
    if (coinsCounter > run.coins) {
      isCoinsRound = false;
    } else {
      playOnce(scoreCountSound);
      if (auto* t = coinsText.get()) t->text = std::to_string(coinsCounter);
      if (auto* t = totalCoinsShow.get())
        t->text = std::to_string(std::min<int64_t>(int64_t(walletBefore_) + coinsCounter, INT32_MAX));
    }
  }
}

void GamePlayController::Complete() {
  if (!islevelComplete) return;
  islevelComplete = false;
  if (auto* o = bg.get())
    if (auto* a = o->getComponent<engine::AudioSource>()) a->stop();
  playOnce(completesound);
  istimerRuning = false;
  invoke("ShowClaimPanel", 2.0, [this] { ShowClaimPanel(); });
}

void GamePlayController::ShowClaimPanel() {
  Prefs p = prefs();
  if (auto* t = timetext.get()) t->text = formatRunTime(timer);
  refs::hide(drivingControls);
  refs::show(completePanel);
  CoinsStar = starBand(timer);
  if (p.get(keys::TutStates) == 8) {
    refs::showAt(tutStates, 2);
    setTimeScale(0.3f);
  }
  refs::hide(loading);
  TotalCoinsAssign(p.get(keys::SelectedLevel));
  if (auto* t = refs::at(cliamText, 0)) t->text = std::to_string(run.coins);
  if (auto* t = refs::at(cliamText, 1)) t->text = std::to_string(run.coins * 2);
  writeBestTime();
  claimOpen_ = true;
  auto* ads = Tessiro::AdManager::Instance();
  if (ads->ShowAdsForTimeCheck()) {
    ads->HideBanner();
    ads->HideBrisaBannerRectangle();
  }
  if (p.get(keys::TutStates) > 15) {
    ads->ShowBanner02();
    ads->ExecuteSequence_Interstitial(0);
  }
}

void GamePlayController::writeBestTime() {
  Prefs p = prefs();
  const auto key = (stunt_ ? keys::BestTimeIMP : keys::BestTime)(level_ + 1);
  const float best = p.get(key);
  newBest_ = !p.has(key) || !(best > 0.0f) || timer < best;
  if (newBest_) p.set(key, timer);
  if (auto* t = bestTimeText.get()) t->text = newBest_ ? "NEW BEST!" : "BEST  " + formatRunTime(best);
}

bool GamePlayController::claimPanelOpen() const { return claimOpen_ && !claimed_; }

void GamePlayController::HideCliamPanel() {
  // One claim per finish: a second press (or a late ad reward) must not pay again.
  if (claimed_ || !claimOpen_) return;
  claimed_ = true;
  invoke("CompletePanelDelay", 1.0, [this] { CompletePanelDelay(); });
}

void GamePlayController::Claim2() {
  if (!claimPanelOpen()) return;
  // The tutorial's "claim" hint goes with the claim, however it was made; it would stay over the result.
  if (prefs().get(keys::TutStates) == 8) refs::showAt(tutStates, 2, false);
  run.coins *= 2;
  if (auto* t = refs::at(cliamText, 0)) t->text = std::to_string(run.coins);
  HideCliamPanel();
}

void GamePlayController::CompletePanelDelay() {
  Prefs p = prefs();
  const auto& selKey = stunt_ ? keys::SelectedLevel1 : keys::SelectedLevel;
  const auto& unlockKey = stunt_ ? keys::Unlock1 : keys::Unlock;
  const int32_t unlock = p.get(unlockKey);
  if (p.get(selKey) == unlock && unlock <= 13) p.set(unlockKey, unlock + 1);

  refs::hide(car);
  walletBefore_ = p.get(keys::earn);
  isScoreRound = true;
  isCoinsRound = true;
  p.addSaturating(keys::earn, run.coins);

  auto* zeph = ZephManager::Instance();
  const int32_t s = p.get(keys::Score);
  if (s >= 100) zeph->UnlockAchievment02();
  if (s >= 1000 && s <= 1499) zeph->UnlockAchievment08();
  if (s >= 3000 && s <= 3999) zeph->UnlockAchievment14();
  if (s >= 5000 && s <= 9999) zeph->UnlockAchievment21();
  zeph->postScore(s);
  if (p.get(keys::SelectedLevel) == 4) zeph->UnlockAchievment09();
  if (p.get(keys::SelectedLevel1) == 4) zeph->UnlockAchievment10();
  if (p.get(keys::SelectedLevel) == 14) zeph->UnlockAchievment22();
  if (p.get(keys::SelectedLevel1) == 14) zeph->UnlockAchievment23();

  refs::hide(hideClaimButton);
  refs::show(onClaimActiveButtons);
  const int32_t gtLevel = p.get(keys::SelectedLevel);
  if (p.get(keys::LikePanel) == 1 && (gtLevel == 1 || gtLevel == 7)) refs::show(likePanel);
  if (p.get(keys::Rateus) == 1 && gtLevel == 7) refs::show(rateusPanel);
  if (gtLevel > 1 && p.get(keys::earn) >= 3500 && p.get(keys::CivicUnlock) == 0) refs::show(CivicUnlockPanel);
  if (auto* a = completePanelAnimation.get()) a->setEnabled(false);

  const int stars = starBand(timer);
  if (stars == 3) {
    invoke("Star0", 0.3, [this] { showStar(0); });
    invoke("Star1", 1.5, [this] { showStar(1); });
    invoke("Star2", 2.3, [this] { showStar(2); });
  } else if (stars == 2) {
    invoke("Star0", 0.2, [this] { showStar(0); });
    invoke("Star1", 1.5, [this] { showStar(1); });
  } else if (stars == 1) {
    invoke("Star0", 0.3, [this] { showStar(0); });
  }
  star = levelStar = stars;
  p.addSaturating(keys::TotalStars, stars);

  // By the stored key, as the unlock above: a key outside 0..14 writes no star key.
  const int n = p.get(selKey) + 1;
  if (n >= 1 && n <= kLevels) p.set((stunt_ ? keys::LevelIMP : keys::LevelStar)(n), levelStar);

  const int32_t total = p.get(keys::TotalStars);
  if (total >= 10 && total <= 19) zeph->UnlockAchievment04();
  if (total >= 20) zeph->UnlockAchievment06();
  if (total >= 50) zeph->UnlockAchievment12();
  if (total >= 75) zeph->UnlockAchievment16();

  TotalScoreAssign(gtLevel);
  upperBarEnabler();
  if (p.get(keys::TutStates) == 9) refs::showAt(tutStates, 3);
  resultShown_ = true;
}

void GamePlayController::showStar(int k) {
  playOnce(onClaimSound);
  refs::showAt(starsprite, k);
}

void GamePlayController::TotalCoinsAssign(int n) {
  if (!inLevels(n)) return;
  coinsCounter = 10 * run.coinCollector;
  run.coins = coinsCounter + starBonus(n, CoinsStar);
  addder = coinStep(n);
}

void GamePlayController::TotalScoreAssign(int n) {
  if (!inLevels(n)) return;
  score = star * 100 * (n + 1) / 5;
  Prefs p = prefs();
  p.addSaturating(keys::Score, score);
}

void GamePlayController::Fail() {
  if (!isWin) crashed_ = true;
  invoke("Fail_Delay", 3.0, [this] { Fail_Delay(); });
}

void GamePlayController::Fail_Delay() {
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
  if (prefs().get(keys::TutStates) > 15) {
    ads->ShowBanner02();
    ads->ExecuteSequence_Interstitial(0);
  }
}

void GamePlayController::upperBarEnabler() {
  Prefs p = prefs();
  refs::show(upperBar);
  if (auto* t = totalScorShow.get()) t->text = std::to_string(p.get(keys::Score));
  if (auto* t = totalCoinsShow.get()) t->text = std::to_string(p.get(keys::earn));
  if (auto* t = StarText.get()) t->text = std::to_string(p.get(keys::TotalStars));
}

void GamePlayController::carControl() {
  applyStoredSteering(runtime(), prefs().get(keys::CarControl), {tildaybtn, steeringbtn, LRbtn});
}

void GamePlayController::levelSelectionContainerPos(int n) {
  if (!inLevels(n)) return;
  prefs().set(stunt_ ? keys::ContainerPos1 : keys::ContainerPos, kContainerPos[n]);
}

void GamePlayController::btnClickSound() {
  if (prefs().get(keys::Sound) != 1.0f) return;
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
  if (prefs().get(keys::TutStates) > 15) ads->ShowBanner02();
}

void GamePlayController::pauseAtOnce() {
  engine::GameObject* paus = runtime().find("Paus");
  const bool pausing = isInvoking("pauseStep");
  if (isWin || crashed_ || (!pausing && !(paus && paus->activeInHierarchy()))) return;
  cancelInvoke("pauseStep");
  if (!pausing) {
    LoadingScript::Loading_Index = 2;
    isLevelPaused = 1;
    auto* ads = Tessiro::AdManager::Instance();
    ads->RequestInterstitial();
    if (ads->ShowAdsForTimeCheck()) ads->HideBanner();
  }
  pauseStep();
}

void GamePlayController::PanelButtonClick(engine::Button& button) { PanelButtonClick(button.gameObject().name()); }

void GamePlayController::PanelButtonClick(const std::string& name) {
  Prefs p = prefs();
  auto* ads = Tessiro::AdManager::Instance();
  auto& vs = engine::VehicleSettings::of(runtime());
  const auto& levelKey = stunt_ ? keys::SelectedLevel1 : keys::SelectedLevel;
  auto advanceLevel = [&] {
    p.set(levelKey, p.get(levelKey) + 1);
    levelselection::selectedLevel = p.get(levelKey);
  };
  if (name == "Paus") {
    // A second press during the 3 s would stack a second pause step; a finished or crashed run has
    // its own overlay and panels coming.
    if (isInvoking("pauseStep") || isWin || crashed_) return;
    LoadingScript::Loading_Index = 2;
    refs::show(loading);
    isLevelPaused = 1;
    ads->RequestInterstitial();
    if (ads->ShowAdsForTimeCheck()) ads->HideBanner();
    invoke("pauseStep", 3.0, [this] { pauseStep(); });
  } else if (name == "Resume") {
    LoadingScript::Loading_Index = 0;
    btnClickSound();
    pauseAudio(false);
    refs::hide(upperBar);
    setTimeScale(1.0f);
    refs::hide(pausPanel);
    refs::show(drivingControls);
    ads->HideBanner02();
    if (ads->ShowAdsForTimeCheck()) {
      ads->ShowBanner();
      ads->HideBrisaBannerRectangle();
    }
    if (isLevelPaused == 1) ads->ExecuteSequence_Interstitial(0);
  } else if (name == "Restart") {
    LoadingScript::Loading_Index = 0;
    setTimeScale(1.0f);
    refs::hide(upperBar);
    runtime().loadScene(runtime().activeSceneName());
    pauseAudio(false);
    if (isLevelPaused == 1) ads->ExecuteSequence_Interstitial(0);
  } else if (name == "Home") {
    LoadingScript::Loading_Index = 0;
    btnClickSound();
    if (isLevelPaused == 1) ads->ExecuteSequence_Interstitial(0);
    ads->RequestInterstitial();
    pauseAudio(false);
    refs::hide(upperBar);
    setTimeScale(1.0f);
    runtime().loadScene(scenes::Main);
  } else if (name == "Next") {
    LoadingScript::Loading_Index = 0;
    setTimeScale(1.0f);
    if (p.get(keys::TutStates) == 9) {
      refs::showAt(tutStates, 3);
      p.set(keys::TutStates, 10);
    }
    refs::hide(upperBar);
    advanceLevel();
    if (p.get(keys::SelectedLevel1) == 1 && p.get(keys::earn) >= 500 && p.get(keys::Next) == 1) {
      p.set(keys::Next, 0);
      runtime().loadScene(scenes::Main);
    } else if (p.get(keys::SelectedLevel) == 15 || p.get(keys::SelectedLevel1) == 15) {
      p.set(levelKey, 14);
      levelselection::selectedLevel = 14;
      runtime().loadScene(scenes::Main);
    } else {
      runtime().loadScene(stunt_ ? scenes::LevelSelctionImpossibe : scenes::LevelSelction);
    }
    pauseAudio(false);
  } else if (name == "Claim") {
    HideCliamPanel();
    if (p.get(keys::TutStates) == 8) {
      refs::showAt(tutStates, 2, false);
      p.set(keys::TutStates, 9);
      setTimeScale(1.0f);
    }
  } else if (name == "Claim*2") {
    // Once the claim is taken there is nothing left to double: no ad for it.
    if (!claimPanelOpen()) return;
    setTimeScale(1.0f);
    RewardManager::Instance()->RewardType = 5;
    ads->ExecuteSequence_Rewarded(0);
  } else if (name == "Revive") {
    // Its own reward type: the double claim's would pay the result of a level not yet finished.
    setTimeScale(1.0f);
    RewardManager::Instance()->RewardType = kReviveRewardType;
    ads->ExecuteSequence_Rewarded(0);
  } else if (name == "CivicYes") {
    LoadingScript::Loading_Index = 0;
    advanceLevel();
    runtime().loadScene(scenes::Main);
  } else if (name == "CivicNo") {
    p.set(keys::CivicUnlock, 1);
    refs::hide(CivicUnlockPanel);
  } else if (name == "LikeYes") {
    refs::hide(likePanel);
    p.set(keys::LikePanel, 0);
    refs::show(rateusPanel);
  } else if (name == "LikeNo") {
    refs::hide(likePanel);
    p.set(keys::LikePanel, 0);
    p.set(keys::Rateus, 1);
  } else if (name == "Yes") {
    refs::hide(rateusPanel);
    p.set(keys::Rateus, 0);
    if (auto* pf = runtime().service<engine::Platform>()) pf->openUrl("https://stuntline.example/store");
  } else if (name == "No") {
    refs::hide(rateusPanel);
    p.set(keys::Rateus, 1);
  } else if (pickSteering(runtime(), name, {tildaybtn, steeringbtn, LRbtn})) {
    // stored and switched
  } else if (name == "Steering") {
    p.set(keys::CarControl, 3);
    refs::show(tildaybtn);
    pauseAudio(false);
    refs::hide(steeringbtn);
    refs::hide(LRbtn);
    vs.tiltSteering = false;
    vs.steeringWheel = true;
  }
}

void GamePlayController::ReviveReward() {
  pauseAudio(false);
  refs::hide(RevivePanel);
  // The revived car must be drivable: close the fail panel and let time run again.
  refs::hide(failPanel);
  refs::hide(upperBar);
  refs::show(drivingControls);
  setTimeScale(1.0f);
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
  clearLevelRewardTarget(this);
  if (instance_.get() == this) instance_.reset();
}

}  // namespace game
