/*
 * Runs the mode selection screen: shows the player's totals and a tutorial hint, then leads to a
 * level selection, to free mode or back to the main menu. SceneLoad() checks the scene's name,
 * shows the overlay, asks for an interstitial and leaves the load to a coroutine that waits first.
 * FreeMode() and back() load their scenes without that wait.
 */
#include "game/menus/modeselection.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/ads/AdManager.h"
#include "game/flow/SceneNames.h"
#include "game/menus/Tutorial.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/state/Refs.h"

namespace game {

namespace {
constexpr double kHintDelay = 1.0;
constexpr double kLoadWaitRealSeconds = 4.0;
constexpr float kFillPerSecond = 0.2f;

void writeTotals(Prefs p, const std::vector<engine::Handle<engine::Text>>& texts) {
  const int32_t values[3] = {p.get(keys::earn), p.get(keys::Score), p.get(keys::TotalStars)};
  for (int i = 0; i < 3; ++i)
    if (auto* t = refs::at(texts, i)) t->text = std::to_string(values[i]);
}
}  // namespace

void modeselection::start() {
  refs::Check c("modeselection in \"" + runtime().activeSceneName() + "\"");
  c.list(upperlayerText, 3, "upperlayerText").one(loading, "loading").one(loadingfill, "loadingfill");
  c.one(Tutstates, "Tutstates");

  writeTotals(prefs(runtime()), upperlayerText);
  invoke("TutState", kHintDelay, [this] {
    // The hint belongs to state 4 and moves it to 5 as it appears, which is the state SceneLoad()
    // looks for when it hides the hint.
    if (tutorial::at(runtime(), 4)) {
      refs::show(Tutstates);
      tutorial::store(runtime(), 5);
    }
  });
  auto* ads = Tessiro::AdManager::Instance();
  if (ads->ShowAdsForTimeCheck()) {
    ads->HideBanner();
    ads->HideBrisaBannerRectangle();
  }
  ads->ShowBanner02();
}

void modeselection::update() {
  if (auto* f = loadingfill.get()) f->setFill(f->fillAmount + time().deltaTime * kFillPerSecond);
}

void modeselection::SceneLoad(const std::string& sceneName) {
  // One mode per visit: a second press while the overlay runs changes nothing.
  if (leaving_) return;
  if (sceneName != scenes::LevelSelction && sceneName != scenes::LevelSelctionImpossibe) {
    engine::logError("modeselection: \"", sceneName, "\" is not a level selection scene; ignored");
    return;
  }
  // Set only after the name has passed, so a wrong name does not block the next press.
  leaving_ = true;
  if (tutorial::at(runtime(), 5)) refs::hide(Tutstates);
  refs::show(loading);
  Tessiro::AdManager::Instance()->ExecuteSequence_Interstitial(0);
  startCoroutine(loadAfterWait(sceneName));
}

// Takes the name by value: the coroutine goes on after SceneLoad() has returned, when a reference
// to the caller's string might no longer hold.
engine::Task modeselection::loadAfterWait(std::string sceneName) {
  // Real time: an interstitial that stops the game clock must not hold the player here.
  co_await engine::waitForSecondsRealtime(kLoadWaitRealSeconds);
  runtime().loadScene(sceneName);
}

void modeselection::FreeMode() {
  refs::show(loading);
  runtime().loadScene(scenes::kFreeModePosition);
}

void modeselection::back() {
  runtime().loadScene(scenes::Main);
  Tessiro::AdManager::Instance()->RequestInterstitial();
}

}  // namespace game
