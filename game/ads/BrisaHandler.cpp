/*
 * Runs one ad network for the ad manager: starts the SDK, loads units floor by floor and shows the
 * first that holds an ad. Initialize has to come first, because it stores the queue and weak
 * handle that poster() copies into the SDK callbacks. A load begins at the high floor; the unit
 * posts its result to the main thread, and a callback here then updates the ready flag or asks the
 * next unit in the array. When all three simple banner floors fail, the corvin handler is asked
 * instead.
 */
#include "game/ads/BrisaHandler.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/AppEvents.h"
#include "engine/sdk/ads/AdSdks.h"
#include "game/ads/AdManager.h"
#include "game/ads/AdSettings.h"

namespace Tessiro {

using engine::ads::AdFormat;

engine::ads::AdNetwork* BrisaHandler::sdk() const {
  auto* sdks = runtime().service<engine::ads::AdSdks>();
  return sdks ? sdks->network("brisa") : nullptr;
}

// The handle is resolved when the posted closure runs, not when the SDK calls back, because the
// handler may go away while the closure waits in the queue.
BrisaHandler::Poster BrisaHandler::poster() const {
  engine::MainThreadQueue* q = queue_;
  engine::Handle<BrisaHandler> h = self_;
  return [q, h](std::function<void(BrisaHandler&)> fn) {
    if (!q) return;
    q->post([h, fn = std::move(fn)] {
      if (BrisaHandler* b = h.get()) fn(*b);
    });
  };
}

// With test ads on, the configured id is used only if the network is not found.
std::string BrisaHandler::unitId(const std::string& id, AdFormat format) const {
  if (!adConfig(runtime()).isTestAds) return id;
  auto* net = sdk();
  return net ? net->testUnitId(format) : id;
}

void BrisaHandler::setupUnits() {
  const AdConfig& c = adConfig(runtime());
  const AdSettings& s = c.settings;
  const bool android = c.android();
  auto ids = [&](const BrisaAd& a, const BrisaAd& i) -> const BrisaAd& { return android ? a : i; };
  const char* floors[3] = {"HighECPM", "MedECPM", "AllECPM"};
  auto idOf = [](const BrisaAd& a, int f) {
    return f == 0 ? a.highECPMFloorID : f == 1 ? a.medECPMFloorID : a.allECPMFloorID;
  };
  for (int f = 0; f < 3; ++f) {
    const std::string fl = floors[f];
    interstitials[f].format = AdFormat::Interstitial;
    interstitials[f].name = "Interstitial_" + fl;
    interstitials[f].adId = unitId(idOf(ids(s.interstitialAndroid, s.interstitialIOS), f), AdFormat::Interstitial);
    rewardedChain[f].format = AdFormat::RewardedInterstitial;
    rewardedChain[f].name = "RewardedInterstitial_" + fl;
    rewardedChain[f].adId =
        unitId(idOf(ids(s.rewardedInterstitialAndroid, s.rewardedInterstitialIOS), f), AdFormat::RewardedInterstitial);
    // Second half of the chain: f = 0 lands at index 3, so a failed unfloored rewarded
    // interstitial (index 2) is followed by the high-floor rewarded unit.
    rewardedChain[3 + f].format = AdFormat::Rewarded;
    rewardedChain[3 + f].name = "Rewarded_" + fl;
    rewardedChain[3 + f].adId = unitId(idOf(ids(s.rewardedAndroid, s.rewardedIOS), f), AdFormat::Rewarded);
    simpleBanners[f].brisaHandler = this;
    simpleBanners[f].SetupBanner(unitId(idOf(ids(s.bannerSimpleAndroid, s.bannerSimpleIOS), f), AdFormat::Banner),
                                 "Banner_" + fl, simplePos_, BannerType::SimpleBanner);
    simpleBanners[f].SetupBanner02(unitId(idOf(ids(s.bannerSimpleAndroid02, s.bannerSimpleIOS02), f), AdFormat::Banner),
                                   "Banner_" + fl + "02", simplePos02_, BannerType::SimpleBanner);
    rectBanners[f].brisaHandler = this;
    rectBanners[f].SetupBanner(unitId(idOf(ids(s.bannerRectAndroid, s.bannerRectIOS), f), AdFormat::MediumRectangle),
                               "BannerRect_" + fl, rectPos_, BannerType::BannerRect);
    appOpenAds[f].brisaHandler = this;
    appOpenAds[f].SetupAppOpenAd(unitId(idOf(ids(s.appOpenAndroid, s.appOpenIOS), f), AdFormat::AppOpen),
                                 "AppOpen_" + fl);
  }
}

// The queue and handle are set before startInit, which builds its callback from them; without a
// queue the poster drops every result. A repeated call sets the units up again but does not
// subscribe twice.
void BrisaHandler::Initialize(int simpleBannerPos, int simpleBannerPos02, int bannerRectPos) {
  simplePos_ = simpleBannerPos;
  simplePos02_ = simpleBannerPos02;
  rectPos_ = bannerRectPos;
  queue_ = &runtime().mainThread();
  self_ = engine::handleTo(this);
  setupUnits();
  if (!subscribed_)
    if (auto* events = runtime().service<engine::AppEvents>()) {
      subscribed_ = true;
      // The listeners are not removed again, so they hold the weak handle and do nothing once the
      // handler is gone.
      engine::Handle<BrisaHandler> h = self_;
      events->onForeground.push_back([h] {
        if (BrisaHandler* b = h.get()) b->OnAppStateChanged(true);
      });
      events->onBackground.push_back([h] {
        if (BrisaHandler* b = h.get()) b->OnAppStateChanged(false);
      });
    }
  lastInitRequestTime = time().time + 0.5;
  startInit(Pending::None);
}

// Runs one start at a time. The wanted load is noted even while a start is under way, but there is
// room for one: a rewarded request replaces an earlier interstitial one, while None leaves the
// earlier wish in place.
void BrisaHandler::startInit(Pending then) {
  if (initDone_) return;
  if (then != Pending::None) afterInit_ = then;
  auto* net = sdk();
  if (!net || initStarted_) return;
  initStarted_ = true;
  const AdConfig& c = adConfig(runtime());
  auto post = poster();
  net->initialize(c.android() ? c.settings.brisaAppIDAndroid : c.settings.brisaAppIDIOS,
                  [post](bool ok, std::string status) {
                    post([ok, status](BrisaHandler& b) {
                      engine::logInfo("BRISA Initialized: ", status);
                      b.initStarted_ = false;
                      if (!ok) return;  // the next request tries again
                      // Raised before the requests below; otherwise initInstead could send them
                      // into another start.
                      b.initDone_ = true;
                      b.RequestNewAppOpenAd();
                      const Pending then = b.afterInit_;
                      b.afterInit_ = Pending::None;
                      if (then == Pending::Interstitial) b.RequestNewInterstitial();
                      if (then == Pending::Rewarded) b.RequestNewRewardedAd();
                    });
                  });
}

// Decides whether a request may go on to load. Example: Initialize at time 10 sets the limit to
// 10.5. A request at 10.2 gets false and loads directly; one at 10.6 moves the limit to 11.1,
// calls startInit and gets true, so its caller stops there.
bool BrisaHandler::initInstead(Pending then, double& backOff) {
  if (initDone_) return false;
  if (time().time <= backOff) return false;  // just asked: load directly, the SDK holds it until it is ready
  backOff = time().time + 0.5;
  startInit(then);
  return true;
}

// ---- full-screen formats -----------------------------------------------------

void BrisaHandler::RequestNewInterstitial() {
  if (initInstead(Pending::Interstitial, lastInitRequestTime)) return;
  // The screens ask for a preload right after asking to show one: a held ad is kept for that show.
  if (IsAnyInterstitialAdReady) return;
  interstitials[High].Request(*this, High);
}

// Unlike the interstitial request, this does not stop for an ad already held: the chain restarts
// at index 0, and units further down keep an earlier ad until their own turn.
void BrisaHandler::RequestNewRewardedAd() {
  if (initInstead(Pending::Rewarded, lastInitRequestTime)) return;
  IsAnyRewardedAdReady = false;
  rewardedChain[0].Request(*this, 0);
}

// Carries the waterfall on after a failure. A rewarded failure at index 2 asks index 3, and one at
// 5 ends the chain with the flag down; interstitials end after index 2.
void BrisaHandler::fullScreenLoaded(BrisaFullScreenAd& unit, bool loaded, int chainIndex) {
  const bool interstitial = unit.format == AdFormat::Interstitial;
  (interstitial ? IsAnyInterstitialAdReady : IsAnyRewardedAdReady) = loaded;
  if (loaded) return;
  if (interstitial && chainIndex + 1 < int(interstitials.size()))
    interstitials[chainIndex + 1].Request(*this, chainIndex + 1);
  if (!interstitial && chainIndex + 1 < int(rewardedChain.size()))
    rewardedChain[chainIndex + 1].Request(*this, chainIndex + 1);
}

bool BrisaHandler::ShowInterstitial() {
  if (!IsAnyInterstitialAdReady) return false;
  // Dropped before the units are tried: if they all refuse, the next RequestNewInterstitial then
  // loads again instead of returning early.
  IsAnyInterstitialAdReady = false;
  for (auto& u : interstitials)
    if (u.Show(*this)) return true;
  return false;
}

// Asks the units and not the ready flag, so an ad held further down can be shown while upper units
// are still loading.
bool BrisaHandler::ShowRewardedAd() {
  for (auto& u : rewardedChain)
    if (u.Show(*this)) {
      IsAnyRewardedAdReady = false;
      return true;
    }
  return false;
}

void BrisaHandler::DestroyAllAdObjects() {
  auto* net = sdk();
  for (auto* list : {&interstitials})
    for (auto& u : *list) {
      // Raising the serial outdates loads still under way, so a late result cannot mark the
      // destroyed unit as loaded or start the next one.
      ++u.serial;
      if (net && u.ad) net->destroy(u.ad);
      u.ad = 0;
      u.isLoaded = false;
    }
  for (auto& u : rewardedChain) {
    ++u.serial;
    if (net && u.ad) net->destroy(u.ad);
    u.ad = 0;
    u.isLoaded = false;
  }
  for (auto& b : simpleBanners) b.DestroyBannerAdObject();
  for (auto& b : rectBanners) b.DestroyBannerAdObject();
  for (auto& a : appOpenAds) a.DestroyAppOpenAdObject();
}

void BrisaHandler::onDestroy() {
  if (!runtime().shuttingDown()) DestroyAllAdObjects();
}

// ---- banners -----------------------------------------------------------------

int BrisaHandler::indexOf(const BrisaBanner& b, const std::array<BrisaBanner, 3>& list) const {
  // Units are recognised by address, so the reference must be to the array element itself; a copy
  // gives -1 and the waterfall stops.
  for (int i = 0; i < 3; ++i)
    if (&list[std::size_t(i)] == &b) return i;
  return -1;
}

void BrisaHandler::ShowSimpleBanner() {
  const double t = time().time;
  if (!initDone_ && t > lastInitRequestTime) {
    lastInitRequestTime = t + 0.5;
    startInit(Pending::None);
    return;
  }
  if (t > lastTimeNewBannerRequested) {
    // Despite its name, this holds the time the next refresh is due: with the default of 150, a
    // call at time 20 sets it to 170.
    lastTimeNewBannerRequested = t + maxTimeRequestingNewBanner;
    RequestNewBannerSimple();
    return;
  }
  for (auto& b : simpleBanners)
    if (b.isBannerLoaded) {
      b.ShowBanner();
      return;
    }
  if (auto* corvin = AdManager::Instance()->corvinAdsHandler.get(); corvin && corvin->isBannerLoaded) {
    AdManager::Instance()->ShowBannerCorvin(true);
    return;
  }
  RequestNewBannerSimple();
}

void BrisaHandler::RequestNewBannerSimple() {
  if (initInstead(Pending::Interstitial, lastInitRequestTime)) return;
  if (IsAnyBannerSimpleAdReady) return;
  lastTimeNewBannerRequested = time().time + maxTimeRequestingNewBanner;
  IsAnyBannerSimpleAdReady = false;
  HideAllSimpleBanners();
  simpleBanners[High].RequestNewBanner();
}

// The corvin banner stands in for this slot, so it is hidden too. Hidden views stay loaded and can
// be shown again without a new request.
void BrisaHandler::HideAllSimpleBanners() {
  for (auto& b : simpleBanners) b.HideBanner();
  AdManager::Instance()->ShowBannerCorvin(false);
}

void BrisaHandler::ShowBannerRect() {
  const double t = time().time;
  if (!initDone_ && t > lastInitRequestTime) {
    lastInitRequestTime = t + 0.5;
    startInit(Pending::None);
    return;
  }
  if (t > lastTimeNewBannerRectRequested) {
    lastTimeNewBannerRectRequested = t + maxTimeRequestingNewBannerRect;
    RequestNewBannerRect();
    return;
  }
  for (auto& b : rectBanners)
    if (b.isBannerLoaded) {
      b.ShowBanner();
      return;
    }
  RequestNewBannerRect();
}

void BrisaHandler::RequestNewBannerRect() {
  if (initInstead(Pending::Interstitial, lastInitRequestTime)) return;
  if (IsAnyBannerRectAdReady) return;
  lastTimeNewBannerRectRequested = time().time + maxTimeRequestingNewBannerRect;
  IsAnyBannerRectAdReady = false;
  HideAllBannerRects();
  rectBanners[High].RequestNewBanner();
}

void BrisaHandler::HideAllBannerRects() {
  for (auto& b : rectBanners) b.HideBanner();
}

// Uses the second views of the same three banner objects, with a due time of their own, and has no
// corvin fallback.
void BrisaHandler::ShowSimpleBanner02() {
  const double t = time().time;
  if (!initDone_ && t > lastInitRequestTime02) {
    startInit(Pending::None);
    return;
  }
  if (t > lastTimeNewBannerRequested02) {
    lastTimeNewBannerRequested02 = t + maxTimeRequestingNewBanner02;
    RequestNewBannerSimple02();
    return;
  }
  for (auto& b : simpleBanners)
    if (b.isBannerLoaded02) {
      b.ShowBanner02();
      return;
    }
  RequestNewBannerSimple02();
}

void BrisaHandler::RequestNewBannerSimple02() {
  if (initInstead(Pending::Interstitial, lastInitRequestTime02)) return;
  if (IsAnyBannerSimpleAdReady02) return;
  lastTimeNewBannerRequested02 = time().time + maxTimeRequestingNewBanner02;
  HideAllSimpleBanners02();
  simpleBanners[High].RequestNewBanner02();
}

void BrisaHandler::HideAllSimpleBanners02() {
  for (auto& b : simpleBanners) b.HideBanner02();
}

// The test i < All keeps i + 1 inside the array: a failure at index 1 asks index 2. A failure at 2
// ends the rectangle waterfall, while for simple banners it hands over to corvin.
void BrisaHandler::AfterBannerLoadCallback(BrisaBanner& banner, bool isLoaded, BannerType bannerType) {
  if (bannerType == BannerType::BannerRect) {
    IsAnyBannerRectAdReady = isLoaded;
    const int i = indexOf(banner, rectBanners);
    if (!isLoaded && i >= 0 && i < All) rectBanners[std::size_t(i + 1)].RequestNewBanner();
    return;
  }
  IsAnyBannerSimpleAdReady = isLoaded;
  if (isLoaded) {
    AdManager::Instance()->ShowBannerCorvin(false);
    return;
  }
  const int i = indexOf(banner, simpleBanners);
  if (i >= 0 && i < All)
    simpleBanners[std::size_t(i + 1)].RequestNewBanner();
  else if (i == All)
    if (auto* corvin = AdManager::Instance()->corvinAdsHandler.get()) corvin->RequestNewBanner();
}

void BrisaHandler::AfterBannerLoadCallback02(BrisaBanner& banner) {
  const int i = indexOf(banner, simpleBanners);
  if (i >= 0 && i < All) simpleBanners[std::size_t(i + 1)].RequestNewBanner02();
}

// ---- app-open ----------------------------------------------------------------

void BrisaHandler::RequestNewAppOpenAd() {
  // None is enough here, because a successful start requests an app-open ad by itself.
  if (initInstead(Pending::None, lastInitRequestTime)) return;
  IsAnyAppOpenAdReady = false;
  appOpenAds[High].RequestNewAd();
}

void BrisaHandler::AfterAppOpenLoadCallback(BrisaAppOpenAd& appOpenAd, bool isLoaded) {
  IsAnyAppOpenAdReady = isLoaded;
  if (isLoaded) return;
  for (int i = 0; i < All; ++i)
    if (&appOpenAds[std::size_t(i)] == &appOpenAd) {
      appOpenAds[std::size_t(i + 1)].RequestNewAd();
      return;
    }
}

void BrisaHandler::ShowAppOpenAd() {
  IsAnyAppOpenAdReady = false;
  for (auto& a : appOpenAds)
    if (a.IsLoaded()) {
      a.ShowAdIfAvailable();
      return;
    }
}

// Showing comes first: ShowAdIfAvailable takes the ad out of its unit before the show, so the load
// requested next cannot destroy the ad on screen when it arrives.
void BrisaHandler::OnAppStateChanged(bool foreground) {
  engine::logInfo("BRISA App state is: ", foreground ? "Foreground" : "Background");
  if (!foreground) return;
  ShowAppOpenAd();
  RequestNewAppOpenAd();
}

}  // namespace Tessiro
