/*
 * Runs the gift loop of free drive: countdown, box, notice, reward, next countdown. start() checks
 * the scene's lists, places the car and begins the first countdown; update() counts down and hands
 * over to placeGift(), which slows time and shows the notice. girlOk() restores the speed, the
 * car's trigger handler calls GiftReward() to pay, and RewardOK() begins the next round.
 * countTimer is true while a countdown runs, ready_ keeps the loop off when the scene lacks
 * something it needs, and the time scale is shared with the pause buttons.
 */
#include "game/freedrive/freeModeController.h"

#include <cmath>
#include <cstdio>
#include <random>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Platform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/CarVisual.h"
#include "engine/vehicle/ChaseCamera.h"
#include "game/ads/AdManager.h"
#include "game/flow/SceneNames.h"
#include "game/garage/CarModel.h"
#include "game/garage/CarPaint.h"
#include "game/garage/GarageCars.h"
#include "game/race/SteeringScheme.h"
#include "game/random/RunRandom.h"
#include "game/services/ZephManager.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/state/Refs.h"

namespace game {

namespace {
// The first three entries are the ones drawn from.
constexpr int kDraw = 3;
}  // namespace

// A timer just below zero must not show a minus sign, hence the lower bound of 0. 125.4 s becomes
// 125 and prints "2 : 05"; 59.6 s becomes 60 and prints "1 : 00".
std::string formatCountdown(float seconds) {
  // Round the whole time first: rounding only the remainder would show 59.6 s as "0 : 60".
  const long total = std::max(0L, std::lround(seconds));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld : %02ld", total / 60, total % 60);
  return buf;
}

// Returns an index from 0 to n - 1, so n must be at least 1. A replaced draw that gives something
// outside that range counts as 0, which keeps the callers' indexing in bounds.
int freeModeController::pick(int n) {
  if (draw) {
    const int v = draw(n);
    return v >= 0 && v < n ? v : 0;
  }
  return std::uniform_int_distribution<int>(0, n - 1)(runRandom(runtime()));
}

void freeModeController::start() {
  // A restart from the pause panel leaves the scale at 0, so it is set back here.
  runtime().time().timeScale = 1.0f;
  instance_ = engine::handleTo(this);
  setGiftReceiver(this);
  pauseAudio(false);
  if (auto* pf = runtime().service<engine::Platform>()) pf->setScreenNeverSleeps(true);

  // A failed check does not stop start(): the car, sky and steering are still set up, and ready_
  // keeps the countdown and rewards off. It must be settled before startCountdown() below.
  refs::Check check("freeModeController");
  if (giftPos.size() < kDraw) check.fail("`giftPos` holds " + std::to_string(giftPos.size()) + " places, needs 3");
  if (giftApearTime.size() < kDraw)
    check.fail("`giftApearTime` holds " + std::to_string(giftApearTime.size()) + " lengths, needs 3");
  if (coins.size() < kDraw) check.fail("`coins` holds " + std::to_string(coins.size()) + " amounts, needs 3");
  if (stars.size() < kDraw) check.fail("`stars` holds " + std::to_string(stars.size()) + " amounts, needs 3");
  if (scors.size() < kDraw) check.fail("`scors` holds " + std::to_string(scors.size()) + " amounts, needs 3");
  for (int i = 0; i < kDraw && i < int(giftPos.size()); ++i)
    if (!giftPos[std::size_t(i)]) check.fail("`giftPos[" + std::to_string(i) + "]` is not set");
  if (!giftBox.build) check.fail("`giftBox` is not set");
  ready_ = check.ok();

  placeCar();

  const int n = int(skyboxes.size());
  // With one sky the upper bound n - 2 would be -1, below the lower bound, which the distribution
  // does not allow; the sky is then left as it is.
  if (n >= 2) {
    const int sky = skyboxes[std::size_t(std::uniform_int_distribution<int>(0, n - 2)(runRandom(runtime())))];
    if (useSky)
      useSky(sky);
    else if (auto* rs = runtime().service<engine::RenderSettings>())
      rs->useSky(sky);
  }

  startCountdown();

  Prefs p = prefs(runtime());
  p.createIfMissing(keys::CarControl);
  carControl();

  auto* ads = Tessiro::AdManager::Instance();
  ads->HideBanner02();
  if (ads->ShowAdsForTimeCheck()) {
    ads->HideBrisaBannerRectangle();
    ads->ShowBanner();
  }
}

void freeModeController::placeCar() {
  const int32_t stored = prefs(runtime()).get(keys::vehical);
  int v = stored;
  if (v < 0 || v >= int(vehicals.size())) {
    engine::logWarn("freeModeController: stored \"vehical\" = ", stored, " is not a car 0..", int(vehicals.size()) - 1,
                    "; driving car 0");
    v = 0;
  }
  if (vehicals.empty()) {
    engine::logError("freeModeController: the scene holds no car templates");
    return;
  }
  engine::GameObject* spawn = runtime().find("SpawnPoint");
  if (!spawn) engine::logError("freeModeController: no object named \"SpawnPoint\" on the map");
  const glm::vec3 pos = spawn ? spawn->transform().position() : glm::vec3(0.0f, 1.0f, 0.0f);
  const glm::quat rot = spawn ? spawn->transform().rotation() : glm::quat(1, 0, 0, 0);
  engine::GameObject& c = runtime().instantiate(vehicals[std::size_t(v)], pos, rot);
  car = c.handle();

  const auto& cars = garageCars(runtime()).cars;
  const engine::CarSpec* first = v < int(cars.size()) ? &cars[std::size_t(v)] : nullptr;
  // The stored upgrades are put on the controller and the paint is attached before setActive(),
  // because the paint is applied when the car is enabled. The controller is switched on last, once
  // the camera has its target.
  if (auto* cc = c.getComponent<engine::CarController>()) startCarModel(*cc, v);
  // The garage's paint (body, trim, wheels), applied whenever the car is enabled.
  if (first) addCarColorChanger(c, *first);
  if (auto* rb = c.getComponent<engine::Rigidbody>()) rb->setKinematic(false);
  c.setActive(true);
  if (auto* cam = vrocCamera.get()) {
    cam->setActive(true);
    if (auto* chase = cam->getComponent<engine::ChaseCamera>()) {
      chase->setTarget(&c);
      chase->snap();
    }
  }
  if (auto* cc = c.getComponent<engine::CarController>()) cc->setEnabled(true);
}

void freeModeController::startCountdown() {
  if (!ready_) return;
  timer = giftApearTime[std::size_t(pick(kDraw))];
  countTimer = true;
  if (auto* t = TimerText.get()) t->text = formatCountdown(timer);
}

void freeModeController::update() {
  if (auto* t = speedText.get()) {
    // Reversing shows as a positive speed, and a missing car as 0.
    auto* cc = car ? car->getComponent<engine::CarController>() : nullptr;
    t->text = std::to_string(cc ? int(std::lround(std::fabs(cc->speedKmh()))) : 0);
  }
  if (!countTimer) return;
  timer -= time().deltaTime;
  if (auto* t = TimerText.get()) t->text = formatCountdown(timer);
  // placeGift() clears countTimer, so one countdown places one box.
  if (timer < 0.0f) placeGift();
}

void freeModeController::placeGift() {
  timer = 0.0f;
  // Where and how the box stands are two separate draws.
  const int a = pick(kDraw);
  // With a = 0 and b = 2 the box stands at place 0 but is turned as place 2.
  const int b = pick(kDraw);
  engine::GameObject* at = giftPos[std::size_t(a)].get();
  engine::GameObject* turn = giftPos[std::size_t(b)].get();
  const glm::vec3 pos = at ? at->transform().position() : glm::vec3(0.0f);
  const glm::quat rot = turn ? turn->transform().rotation() : glm::quat(1, 0, 0, 0);
  gift = runtime().instantiate(giftBox, pos, rot).handle();
  countTimer = false;
  if (auto* t = TimerText.get()) t->text = formatCountdown(0.0f);
  // Slow motion lasts until girlOk(), or until RewardOK() if the box is reached first.
  runtime().time().timeScale = 0.2f;
  refs::show(girlPanel);
}

void freeModeController::girlOk() {
  refs::hide(girlPanel);
  runtime().time().timeScale = 1.0f;
}

// Two draws pick the kind and then the amount: k = 1 and i = 2 add stars[2] to TotalStars. The
// next countdown waits for RewardOK(), so no new box appears while the reward is on show.
void freeModeController::GiftReward() {
  if (!ready_) return;
  const int k = pick(3);
  const int i = pick(kDraw);
  Prefs p = prefs(runtime());
  int32_t amount = 0;
  const char* suffix = "";
  if (k == 2) {
    amount = scors[std::size_t(i)];
    p.addSaturating(keys::Score, amount);
    suffix = " Score";
  } else if (k == 1) {
    amount = stars[std::size_t(i)];
    p.addSaturating(keys::TotalStars, amount);
    suffix = " Stars";
  } else {
    amount = coins[std::size_t(i)];
    p.addSaturating(keys::earn, amount);
    suffix = " Coins";
  }
  if (auto* t = rewardText.get()) t->text = "Congratulations!. You achieved a " + std::to_string(amount) + suffix;
  Tessiro::AdManager::Instance()->RequestInterstitial();
  refs::show(rewardPanel);
  if (auto* g = gift.get()) runtime().destroy(*g);
}

void freeModeController::RewardOK() {
  ZephManager::Instance()->UnlockAchievment03();
  // GiftReward() has normally destroyed the box already; the handle test covers both cases.
  if (auto* g = gift.get()) runtime().destroy(*g);
  refs::hide(rewardPanel);
  startCountdown();
  runtime().time().timeScale = 1.0f;
  Tessiro::AdManager::Instance()->ExecuteSequence_Interstitial(0);
}

void freeModeController::carControl() {
  applyStoredSteering(runtime(), prefs(runtime()).get(keys::CarControl), {tildaybtn, steeringbtn, LRbtn});
}

void freeModeController::pauseAudio(bool paused) {
  if (auto* d = runtime().service<engine::AudioDevice>()) d->setPaused(paused);
}

void freeModeController::ButtonClick(engine::Button& button) { ButtonClick(button.gameObject().name()); }

// Buttons are told apart by object name, so renaming one in the scene cuts it off from its branch.
// Names not listed here go on to pickSteering().
void freeModeController::ButtonClick(const std::string& name) {
  auto* ads = Tessiro::AdManager::Instance();
  if (name == "Paus") {
    runtime().time().timeScale = 0.0f;
    pauseAudio(true);
    refs::show(pausPanel);
    ads->ShowBanner02();
    if (ads->ShowAdsForTimeCheck()) {
      ads->HideBanner();
      ads->HideBrisaBannerRectangle();
    }
    ads->RequestInterstitial();
  } else if (name == "Resume") {
    ads->HideBanner02();
    if (ads->ShowAdsForTimeCheck()) ads->ShowBanner();
    ads->ExecuteSequence_Interstitial(0);
    runtime().time().timeScale = 1.0f;
    pauseAudio(false);
    refs::hide(pausPanel);
  } else if (name == "Restart") {
    // The time scale is left alone: the scene loaded next sets it when it starts.
    pauseAudio(false);
    runtime().loadScene(scenes::FreeMode);
    ads->ExecuteSequence_Interstitial(0);
  } else if (name == "Home") {
    // The audio device is a service of the runtime, not an object of this scene, so the pause is
    // lifted before leaving.
    pauseAudio(false);
    ads->ExecuteSequence_Interstitial(0);
    ads->RequestInterstitial();
    runtime().loadScene(scenes::Main);
  } else {
    pickSteering(runtime(), name, {tildaybtn, steeringbtn, LRbtn});
  }
}

void freeModeController::onDestroy() {
  // Another controller may have registered itself by the time this one is destroyed; its handle
  // must not be cleared here.
  if (instance_.get() == this) instance_.reset();
  clearGiftReceiver(this);
}

}  // namespace game
