/*
 * Runs the splash: start sets up ads, music and the screen, then update fills the bar while
 * startupSequence waits out its time and loads the main scene. The bar does not decide when to
 * leave; the sequence does.
 */
#include "game/flow/SplashScript.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "game/ads/AdManager.h"
#include "game/flow/LoadingBar.h"
#include "game/flow/SceneNames.h"

namespace game {

engine::AudioSource* SplashScript::menuMusic() {
  engine::GameObject* m = music_.get();
  return m ? m->getComponent<engine::AudioSource>() : nullptr;
}

void SplashScript::start() {
  instance_ = engine::handleTo(this);
  auto* ads = Tessiro::AdManager::Instance();
  ads->HideBanner02();
  if (ads->ShowAdsForTimeCheck()) {
    ads->ShowBrisaBannerRectangle();
    ads->ShowBanner();
  }
  ads->RequestInterstitial();
  if (engine::GameObject* m = music.get()) {
    // Keeps the music object alive past this scene, so music_ still finds it after Main loads.
    runtime().dontDestroyOnLoad(*m);
    music_ = m->handle();
  }
  startCoroutine(startupSequence());
  if (auto* p = runtime().service<engine::Platform>()) p->setScreenNeverSleeps(true);
}

void SplashScript::update() { stepLoadingBar(slider.get(), ProgressText.get(), time().deltaTime); }

engine::Task SplashScript::startupSequence() {
  // Real time, so 3 s plus 1 s pass whatever the time scale.
  co_await engine::waitForSecondsRealtime(3.0);
  auto* ads = Tessiro::AdManager::Instance();
  if (ads->ShowAdsForTimeCheck())
    if (auto* brisa = ads->brisaHandler.get()) brisa->ShowAppOpenAd();
  co_await engine::waitForSecondsRealtime(1.0);
  runtime().loadSceneAsync(scenes::Main);
}

}  // namespace game
