/*
 * Shows banners, interstitials and rewarded ads through two network handlers. startUp takes the
 * configuration, builds the loading overlay, finds the handlers among the children and initialises
 * them. The two ExecuteSequence methods start coroutines that walk a configured list of networks
 * until one reports that it showed an ad. Each such question goes through ask, where a recording
 * can listen or a playback can answer instead. The reward itself comes in separately through
 * RewardUser, not from the sequence that showed the ad.
 */
#include "game/ads/AdManager.h"

#include <ctime>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/ads/LumoADS.h"
#include "game/state/GameSettings.h"
#include "game/ui/UiKit.h"

namespace Tessiro {

namespace {
// These statics belong to no instance, so they stay set when a manager dies; a standIn left behind
// would go on answering for the networks.
engine::StaticReset resetEvent([] {
  AdManager::OnRewardedAdNotAvailable.clear();
  AdManager::heard = nullptr;
  AdManager::standIn = nullptr;
  AdManager::rewardHeard = nullptr;
  AdManager::asking = 0;
});

void setActive(const engine::Handle<engine::GameObject>& h, bool on) {
  if (engine::GameObject* o = h.get()) o->setActive(on);
}
// Reads the object's own flag, not its parents'. An object that is gone counts as inactive.
bool isActive(const engine::Handle<engine::GameObject>& h) {
  engine::GameObject* o = h.get();
  return o && o->activeSelf();
}
}  // namespace

AdManager* AdManager::Instance() { return Ensure(); }

void AdManager::buildLoadingCanvas() {
  using namespace game::ui;
  // Below the networks' own ad screens, above every screen of the game.
  auto& c = canvas(runtime(), "adLoadingCanvas", 900);
  // The manager survives scene changes and keeps a handle to this canvas, so the canvas has to
  // survive them too. onDestroy removes it explicitly.
  runtime().dontDestroyOnLoad(c);
  auto& shade = fillImage(c, "adLoadingShade", {0, 0, 0, 0.82f});
  (void)shade;
  auto& card = image(c, "adLoadingCard", Center, {0, 0}, {560, 260}, Colors::panel, "rounded");
  image(card.gameObject(), "adLoadingIcon", Top, {0, -70}, {80, 80}, Colors::accent, "video").raycastTarget = false;
  text(card.gameObject(), "adLoadingText", "Loading ad...", Center, {0, -20}, {500, 50}, 34, Colors::white).bold = true;
  text(card.gameObject(), "adLoadingNote", "Your reward comes after the video.", Center, {0, -70}, {500, 36}, 22,
       Colors::dim);
  // The callback holds a handle instead of this, so a click after the manager is gone finds null
  // and does nothing.
  auto& close = button(
      c, "closeButton", "CLOSE", Center, {0, -190}, {220, 64}, Colors::blue,
      [h = engine::handleTo(this)](engine::Button&) {
        // Gives the screen back; the sequence goes on and may still show an ad.
        if (AdManager* m = h.get()) setActive(m->adLoadingCanvas, false);
      },
      "rounded");
  adLoadingCanvas = c.handle();
  closeButton = close.gameObject().handle();
}

void AdManager::startUp() {
  const AdConfig& cfg = adConfig(runtime());
  settings = cfg.settings;
  isTestAds = cfg.isTestAds;
  // Sequences already set on the manager win over the configured ones, while settings and
  // isTestAds are overwritten each time.
  if (interstitialAdSequences.empty()) interstitialAdSequences = cfg.interstitialAdSequences;
  if (rewardedAdSequences.empty()) rewardedAdSequences = cfg.rewardedAdSequences;
  if (!adLoadingCanvas.get()) buildLoadingCanvas();
  setActive(adLoadingCanvas, false);
  setActive(closeButton, false);

  if (auto* b = gameObject().getComponentInChildren<BrisaHandler>(true)) brisaHandler = engine::handleTo(b);
  if (auto* c = gameObject().getComponentInChildren<CorvinAdsHandler>(true)) corvinAdsHandler = engine::handleTo(c);
  // Both handlers are needed: if either is missing, neither is initialised, though the rest of
  // startUp still runs.
  if (!brisaHandler || !corvinAdsHandler) {
    engine::logError("Brisa, Corvin or Pellam Ad Handler/Manager is missing!");
  } else if (!amazon()) {
    // The codes are copied to locals because the simple and the rect position share
    // caseSwitchInteger; after these three calls that field holds the rect code.
    const int simple = PositionBannerSimpleInteger();
    const int simple02 = PositionBannerSimpleInteger02();
    const int rect = PositionBannerRectInteger();
    brisaHandler->Initialize(simple, simple02, rect);
    corvinAdsHandler->InitCorvinAds();
  }
  // Unlike the base rule, the ad manager keeps duplicates: the scenes hold exactly one.
  runtime().dontDestroyOnLoad(gameObject());
  buildReleaseDate();
  if (cfg.auxiliaryEnabled && !gameObject().getComponentInChildren<LumoADS>(true))
    runtime().createObject("LumoADS", &gameObject().transform()).addComponent<LumoADS>();
}

// Turns Day, Month and Year into releaseDate_. The built flag is set even when the date is
// refused, so ShowAdsForTimeCheck does not rebuild it and log the warning on each call. Changing
// the three fields later has no effect on the stored date.
void AdManager::buildReleaseDate() {
  releaseBuilt_ = true;
  releaseDate_ = std::chrono::year_month_day{std::chrono::year(Year), std::chrono::month(unsigned(Month)),
                                             std::chrono::day(unsigned(Day))};
  // Held as a calendar date, never as a clock time: no year of four digits overflows it.
  if (Year < 0 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || !releaseDate_.ok()) {
    engine::logWarn("ad release date ", Year, "-", Month, "-", Day, " is not a calendar date; ads stay off");
    // An empty date has month 0 and day 0, so ok() is false and the time check keeps answering no.
    releaseDate_ = {};
  }
}

// Compares whole calendar days in the device's local time zone. With a release on the 10th, 23:59
// on the 9th gives false and 00:00 on the 10th gives true.
bool AdManager::ShowAdsForTimeCheck() {
  if (!releaseBuilt_) buildReleaseDate();
  if (!releaseDate_.ok()) return false;
  // Today's local date against the release day: open from 00:00 of that day on.
  const std::time_t t = std::chrono::system_clock::to_time_t(now());
  std::tm tm{};
  localtime_r(&t, &tm);
  // std::tm counts years from 1900 and months from 0, while chrono counts months from 1, hence the
  // two offsets.
  const std::chrono::year_month_day today{std::chrono::year(tm.tm_year + 1900),
                                          std::chrono::month(unsigned(tm.tm_mon + 1)),
                                          std::chrono::day(unsigned(tm.tm_mday))};
  return releaseDate_ <= today;
}

// ---- banners -----------------------------------------------------------------

void AdManager::ShowBanner() {
  if (amazon()) return;
  if (auto* b = brisaHandler.get()) b->ShowSimpleBanner();
}
void AdManager::HideBanner() {
  if (amazon()) return;
  if (auto* b = brisaHandler.get()) b->HideAllSimpleBanners();
}
void AdManager::ShowBanner02() {
  if (amazon()) return;
  if (auto* b = brisaHandler.get()) b->ShowSimpleBanner02();
}
void AdManager::HideBanner02() {
  if (amazon()) return;
  if (auto* b = brisaHandler.get()) b->HideAllSimpleBanners02();
}
void AdManager::ShowBrisaBannerRectangle() {
  if (amazon()) return;
  if (auto* b = brisaHandler.get()) b->ShowBannerRect();
}
void AdManager::HideBrisaBannerRectangle() {
  if (amazon()) return;
  if (auto* b = brisaHandler.get()) b->HideAllBannerRects();
}
void AdManager::ShowBannerSimpleBrisa(bool show) { show ? ShowBanner() : HideBanner(); }
void AdManager::ShowBannerCorvin(bool show) {
  if (amazon()) return;
  auto* c = corvinAdsHandler.get();
  if (!c) return;
  if (show)
    c->ShowBanner();
  else
    c->HideBanner();
}
void AdManager::ShowBannerRectBrisa(bool show) { show ? ShowBrisaBannerRectangle() : HideBrisaBannerRectangle(); }
void AdManager::HideAllBanners() {
  if (amazon()) return;
  ShowBannerSimpleBrisa(false);
  ShowBannerCorvin(false);
}
void AdManager::HideAllBannerRects() {
  if (amazon()) return;
  ShowBannerRectBrisa(false);
}
void AdManager::RequestCorvinBanner() {
  if (auto* c = corvinAdsHandler.get()) c->RequestNewBanner();
}

// Maps enum values 0 to 5 to the codes 1 to 6, so value 4 becomes 5. Any other value leaves store
// as it was and returns the earlier code, which is 0 if none was ever set.
int AdManager::positionCode(BannersPosition p, int& store) {
  const int v = int(p);
  if (v >= 0 && v <= 5) store = v + 1;
  return store;
}
int AdManager::PositionBannerSimpleInteger() { return positionCode(settings.bannerSimplePosition, caseSwitchInteger); }
int AdManager::PositionBannerSimpleInteger02() {
  return positionCode(settings.bannerSimplePosition02, caseSwitchInteger02);
}
int AdManager::PositionBannerRectInteger() { return positionCode(settings.bannerRectPosition, caseSwitchInteger); }

// The single gate for questions to a network. With standIn set it returns at once: the network is
// not called, heard is not told and asking stays put. Otherwise asking is raised only around the
// network call, and is already lowered when heard runs. Callers test their handler first, so a
// missing handler asks nothing, even in a playback.
bool AdManager::ask(Ask what, const std::function<bool()>& network) {
  if (standIn) return standIn(what);
  ++asking;
  const bool answer = network();
  --asking;
  if (heard) heard(what, answer);
  return answer;
}

// ---- interstitials -------------------------------------------------------------

void AdManager::RequestInterstitial() {
  if (amazon()) return;
  if (auto* b = brisaHandler.get()) b->RequestNewInterstitial();
  if (auto* c = corvinAdsHandler.get()) c->RequestNewInterstitial();
}

void AdManager::RequestInterstitialDelayed(double delayTime) {
  invoke("RequestInterstitial", delayTime, [this] { RequestInterstitial(); });
}

void AdManager::ExecuteSequence_Interstitial(int sequenceNo) {
  if (amazon()) return;
  startCoroutine(interstitialSequence(sequenceNo));
}

// Tries the networks in list order. With [BRISA, CORVIN], a refusal by Brisa is followed by two
// end-of-frame waits and then Corvin's turn; a success ends the coroutine after one wait. If all
// refuse, it ends quietly, without a callback.
engine::Task AdManager::interstitialSequence(int sequenceNo) {
  co_await engine::waitForEndOfFrame();
  if (sequenceNo < 0 || std::size_t(sequenceNo) >= interstitialAdSequences.size()) {
    engine::logWarn("interstitial sequence ", sequenceNo, " is not configured (", interstitialAdSequences.size(),
                    " in assets/ads.json); nothing shown");
    co_return;
  }
  bool completed = false;
  // Copied because the loop is suspended between networks, and the public sequence list could
  // change in the meantime.
  const std::vector<ADNetWork> networks = interstitialAdSequences[std::size_t(sequenceNo)].adNetworks;
  for (ADNetWork n : networks) {
    if (n == ADNetWork::BRISA) {
      // The handler is looked up again on each pass, since it may have been destroyed during a
      // wait.
      auto* b = brisaHandler.get();
      completed = b && ask(Ask::ShowInterstitial, [b] { return b->ShowInterstitial(); });
    } else if (!completed) {
      auto* c = corvinAdsHandler.get();
      completed = c && ask(Ask::ShowInterstitial, [c] { return c->ShowInterstitialAd(); });
    }
    co_await engine::waitForEndOfFrame();
    if (completed) co_return;
    co_await engine::waitForEndOfFrame();
  }
  co_await engine::waitForEndOfFrame();
}

// ---- rewarded ------------------------------------------------------------------

void AdManager::ExecuteSequence_Rewarded(int sequenceNo) {
  // The reward goes to the screen that asked now, never to one that took its place meanwhile.
  if (onRewardedRequest) onRewardedRequest();
  startCoroutine(rewardedSequence(sequenceNo));
}

// Requests fresh ads, waits behind the overlay until Brisa is ready or time runs out, then tries
// the sequence's networks in order. It ends either with an ad shown or with the
// OnRewardedAdNotAvailable callbacks, never both.
engine::Task AdManager::rewardedSequence(int sequenceNo) {
  // Each way out must lower this count again: once on success, once after the callbacks. A new
  // early return has to do the same.
  ++rewardedRunning_;
  if (!amazon()) {
    if (auto* b = brisaHandler.get()) b->RequestNewRewardedAd();
    if (auto* c = corvinAdsHandler.get()) c->RequestNewRewardedAd();
  }
  double waited = 0;
  setActive(adLoadingCanvas, true);
  setActive(closeButton, false);
  // Only Brisa is polled. If its handler is missing the wait runs its full length, and Corvin is
  // still tried afterwards.
  auto ready = [this] {
    auto* b = brisaHandler.get();
    return b && ask(Ask::RewardedReady, [b] { return b->IsAnyRewardedAdReady; });
  };
  // The first test comes before any wait, so an ad that is ready at once turns the overlay on and
  // off within the same frame. With frames of 0.5 s, the close button appears on pass 15 (7.5 s)
  // and the loop ends after pass 16 (8.0 s).
  while (waited < 8.0 && !ready()) {
    // Unscaled time keeps the count running when the game's time scale is 0.
    waited += time().unscaledDeltaTime;
    if (waited > 7.0 && !isActive(closeButton)) setActive(closeButton, true);
    co_await engine::waitForEndOfFrame();
  }
  setActive(closeButton, false);
  setActive(adLoadingCanvas, false);
  co_await engine::waitForEndOfFrame();
  bool completed = false;
  if (sequenceNo >= 0 && std::size_t(sequenceNo) < rewardedAdSequences.size()) {
    const std::vector<ADNetWork> networks = rewardedAdSequences[std::size_t(sequenceNo)].adNetworks;
    for (ADNetWork n : networks) {
      if (n == ADNetWork::BRISA) {
        auto* b = brisaHandler.get();
        completed = b && ask(Ask::ShowRewarded, [b] { return b->ShowRewardedAd(); });
      } else if (!completed) {
        auto* c = corvinAdsHandler.get();
        completed = c && ask(Ask::ShowRewarded, [c] { return c->ShowRewardedAd(); });
      }
      // Success skips the callbacks below. No reward is given here; that waits for RewardUser.
      if (completed) {
        --rewardedRunning_;
        co_return;
      }
      co_await engine::waitForEndOfFrame();
    }
  } else {
    // A bad sequence number still falls through to the callbacks, so listeners hear that no ad
    // came.
    engine::logWarn("rewarded sequence ", sequenceNo, " is not configured (", rewardedAdSequences.size(),
                    " in assets/ads.json); no ad shown");
  }
  // Runs over a copy, so a callback may add or remove listeners without breaking the loop. The
  // count is lowered only afterwards, so callbacks still see this sequence as running.
  for (auto& f : std::vector<std::function<void()>>(OnRewardedAdNotAvailable)) f();
  --rewardedRunning_;
  co_await engine::waitForEndOfFrame();
}

// rewardHeard is told immediately, before the short delay that precedes the actual reward.
void AdManager::RewardUser() {
  if (rewardHeard) rewardHeard();
  startCoroutine(rewardStep());
}

// The wait is in real time, so a paused game still pays out. onRewardEarned is read after the
// wait, so the wiring in place at that moment is what counts.
engine::Task AdManager::rewardStep() {
  co_await engine::waitForSecondsRealtime(0.1);
  if (onRewardEarned)
    onRewardEarned();
  else
    engine::logError("a rewarded ad was watched but no reward manager is wired to the ad manager");
}

// ---- teardown ------------------------------------------------------------------

void AdManager::onDisable() {
  if (amazon() || runtime().shuttingDown()) return;
  if (auto* b = brisaHandler.get()) {
    b->HideAllSimpleBanners();
    b->HideAllBannerRects();
  }
}

void AdManager::onDestroy() {
  if (amazon() || runtime().shuttingDown()) return;
  if (auto* b = brisaHandler.get()) b->DestroyAllAdObjects();
  // The overlay was made as a canvas of its own and kept across scenes, so it is destroyed by
  // hand.
  if (engine::GameObject* c = adLoadingCanvas.get()) runtime().destroy(*c);
}

}  // namespace Tessiro
