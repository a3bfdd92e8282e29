// The level controller's finish, claim and result steps: the claim panel with the run's
// coin reward (and its doubling), then the result step that pays, unlocks and counts.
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
// One level's reward numbers: starBonus pays band * base / 8 scaled by factor, and coinStep hands
// out step, which ends up in addder.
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

// Stars for a run time, each band including its lower edge: 49.9 s earns 3, 50 s earns 2 and 90 s
// or more earns 1. Anything under 10 s falls through to 0, which also means no star bonus.
int starBand(float t) {
  if (t >= 10.0f && t < 50.0f) return 3;
  if (t >= 50.0f && t < 90.0f) return 2;
  if (t >= 90.0f) return 1;
  return 0;
}

// The level check must come before the table is indexed. For level 14 with 3 stars, 3 * 7000 / 8
// gives 2625, times 0.66 is 1732.5, and the cast drops the fraction to pay 1732.
int32_t starBonus(int n, int band) {
  if (!GamePlayController::isLevel(n)) return 0;
  const CoinRow& r = kCoinTable[n];
  // Integer quotient first, then single precision: 1.7f * 750 truncates to 1275, not 1274.
  const int32_t q = band * r.base / 8;
  const float f = float(q) * r.factor;
  return int32_t(f);
}

int32_t coinStep(int n) { return GamePlayController::isLevel(n) ? kCoinTable[n].step : 0; }

// islevelComplete works as a latch: it is cleared on entry, so repeated calls do nothing until it
// is set again. timer must keep its value from here on, as the best time, the claim's coins and
// the final stars are worked out from it later.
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
  Prefs p = prefs(runtime());
  if (auto* t = timetext.get()) t->text = formatRunTime(timer);
  refs::hide(drivingControls);
  refs::show(completePanel);
  // CoinsStar has to be set before TotalCoinsAssign, which reads it for the star bonus, and the
  // coin texts come after that call because it computes run.coins.
  CoinsStar = starBand(timer);
  if (p.get(keys::TutStates) == 8) {
    refs::showAt(tutStates, 2);
    setTimeScale(0.3f);
  }
  refs::hide(loading);
  if (userLevel.empty()) TotalCoinsAssign(p.get(keys::SelectedLevel));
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
  Prefs p = prefs(runtime());
  const auto key =
      !userLevel.empty() ? keys::UserBestTime(userLevel) : (stunt_ ? keys::BestTimeIMP : keys::BestTime)(level_ + 1);
  const float best = p.get(key);
  // A missing, zero or negative stored time counts as no record, and a tie is not a new best. best
  // keeps the value read before the write, so with 62.0 stored a run of 58.3 shows "NEW BEST!" and
  // one of 65.0 shows "BEST  1 : 02".
  newBest_ = !p.has(key) || !(best > 0.0f) || timer < best;
  if (newBest_) p.set(key, timer);
  if (auto* t = bestTimeText.get()) t->text = newBest_ ? "NEW BEST!" : "BEST  " + formatRunTime(best);
}

bool GamePlayController::claimPanelOpen() const { return claimOpen_ && !claimed_; }

void GamePlayController::HideCliamPanel() {
  // One claim per finish: a second press (or a late ad reward) must not pay again.
  if (claimed_ || !claimOpen_) return;
  // Set at once, not in the delayed step, so that presses during the one second wait are already
  // turned away.
  claimed_ = true;
  invoke("CompletePanelDelay", 1.0, [this] { CompletePanelDelay(); });
}

void GamePlayController::Claim2() {
  // Coins are paid a second after the claim, so without this check another call in that time would
  // double run.coins again before the payment.
  if (!claimPanelOpen()) return;
  // The tutorial's "claim" hint goes with the claim, however it was made; it would stay over the result.
  if (prefs(runtime()).get(keys::TutStates) == 8) refs::showAt(tutStates, 2, false);
  run.coins *= 2;
  if (auto* t = refs::at(cliamText, 0)) t->text = std::to_string(run.coins);
  HideCliamPanel();
}

void GamePlayController::CompletePanelDelay() {
  if (!userLevel.empty()) return completeUserLevel();
  Prefs p = prefs(runtime());
  const auto& selKey = stunt_ ? keys::SelectedLevel1 : keys::SelectedLevel;
  const auto& unlockKey = stunt_ ? keys::Unlock1 : keys::Unlock;
  const int32_t unlock = p.get(unlockKey);
  // Only finishing the newest open level opens the next: with unlock at 5, level 5 moves it to 6
  // and level 3 changes nothing. The limit of 13 keeps this step from passing 14, the last level's
  // index.
  if (p.get(selKey) == unlock && unlock <= 13) p.set(unlockKey, unlock + 1);

  refs::hide(car);
  // Taken before the payment below, so it holds the balance without this run's coins.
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
  // star must be set before TotalScoreAssign, which multiplies by it.
  star = levelStar = stars;
  p.addSaturating(keys::TotalStars, stars);

  // By the stored key, as the unlock above: a key outside 0..14 writes no star key.
  const int n = p.get(selKey) + 1;
  if (n >= 1 && n <= kLevels) p.set((stunt_ ? keys::LevelIMP : keys::LevelStar)(n), levelStar);

  // Read after the addition, so this run's stars count towards the thresholds.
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

// The result of a level from the player's own folder: its stars shown and kept under its file's key;
// no unlock, coins, score, achievements or prompts, which belong to the shipped levels.
void GamePlayController::completeUserLevel() {
  refs::hide(car);
  refs::hide(hideClaimButton);
  refs::show(onClaimActiveButtons);
  if (auto* a = completePanelAnimation.get()) a->setEnabled(false);
  const int stars = starBand(timer);
  const double at[3] = {0.3, 1.5, 2.3};
  // k is captured by value because the callbacks run after the loop has ended. starBand returns at
  // most 3, which keeps k inside at; zero stars schedule nothing.
  for (int k = 0; k < stars; ++k) invoke("Star" + std::to_string(k), at[k], [this, k] { showStar(k); });
  star = levelStar = stars;
  prefs(runtime()).set(keys::UserLevelStar(userLevel), stars);
  upperBarEnabler();
  if (prefs(runtime()).get(keys::TutStates) == 9) refs::showAt(tutStates, 3);
  resultShown_ = true;
}

void GamePlayController::showStar(int k) {
  playOnce(onClaimSound);
  refs::showAt(starsprite, k);
}

// run.coins is replaced, not added to, so calling this twice gives the same sum. With
// coinCollector at 12, level 4 and 2 stars it is 120 + 1250 = 1370. An index outside the table
// leaves all three values alone.
void GamePlayController::TotalCoinsAssign(int n) {
  if (!GamePlayController::isLevel(n)) return;
  coinsCounter = 10 * run.coinCollector;
  run.coins = coinsCounter + starBonus(n, CoinsStar);
  addder = coinStep(n);
}

// Points grow with both stars and level: 3 stars on level 4 give 3 * 100 * 5 / 5 = 300. score
// holds this run's points alone, while the stored key gathers the total.
void GamePlayController::TotalScoreAssign(int n) {
  if (!GamePlayController::isLevel(n)) return;
  score = star * 100 * (n + 1) / 5;
  Prefs p = prefs(runtime());
  p.addSaturating(keys::Score, score);
}

}  // namespace game
