// Adapter of the first ad network, a child of the ad manager's object: sets
// up every unit with its id and position, starts the SDK once, runs the load
// waterfalls (high, medium, then unfloored), the banner refresh timing and the
// app-open ad with its foreground rule. Every SDK callback reaches it through
// the main-thread queue. It decides nothing about when the game wants ads:
// the ad manager and the screens do.
#pragma once
#include <array>
#include <chrono>
#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "game/ads/BrisaUnits.h"

namespace engine {
class MainThreadQueue;
}

namespace Tessiro {

class BrisaHandler : public engine::Behaviour {
 public:
  enum Floor { High = 0, Med = 1, All = 2 };

  // Ready flags the ad manager relies on.
  bool IsAnyBannerSimpleAdReady = false, IsAnyBannerSimpleAdReady02 = false, IsAnyBannerRectAdReady = false,
       IsAnyInterstitialAdReady = false, IsAnyRewardedAdReady = false, IsAnyAppOpenAdReady = false;
  // Banner timing, in game time.
  double lastTimeNewBannerRequested = 0, lastTimeNewBannerRectRequested = 0, lastTimeNewBannerRequested02 = 0;
  double maxTimeRequestingNewBanner = 150, maxTimeRequestingNewBannerRect = 150, maxTimeRequestingNewBanner02 = 150;
  double lastInitRequestTime = 0, lastInitRequestTime02 = 0;

  std::array<BrisaFullScreenAd, 3> interstitials;
  std::array<BrisaFullScreenAd, 6> rewardedChain;  // rewarded interstitial high, med, all, then rewarded high, med, all
  std::array<BrisaBanner, 3> simpleBanners;        // primary views: first simple banner; second-slot views: second
  std::array<BrisaBanner, 3> rectBanners;
  std::array<BrisaAppOpenAd, 3> appOpenAds;
  // Universal time for the app-open freshness rule; tests pin it.
  std::function<std::chrono::system_clock::time_point()> utcNow = [] { return std::chrono::system_clock::now(); };

  void Initialize(int simpleBannerPos, int simpleBannerPos02, int bannerRectPos);
  bool initialized() const { return initDone_; }

  bool ShowInterstitial();
  bool ShowRewardedAd();
  void RequestNewInterstitial();
  void RequestNewRewardedAd();
  void DestroyAllAdObjects();

  void ShowSimpleBanner();
  void HideAllSimpleBanners();
  void ShowSimpleBanner02();
  void HideAllSimpleBanners02();
  void ShowBannerRect();
  void HideAllBannerRects();
  void RequestNewBannerSimple();
  void RequestNewBannerSimple02();
  void RequestNewBannerRect();
  void RequestNewAppOpenAd();
  void ShowAppOpenAd();
  void AfterBannerLoadCallback(BrisaBanner& banner, bool isLoaded, BannerType bannerType);
  void AfterBannerLoadCallback02(BrisaBanner& banner);
  void AfterAppOpenLoadCallback(BrisaAppOpenAd& appOpenAd, bool isLoaded);
  void OnAppStateChanged(bool foreground);

  // For the unit controllers: the SDK, and posting an SDK callback to the main thread.
  engine::ads::AdNetwork* sdk() const;
  // The poster is safe to keep in an SDK callback: it holds the queue and a weak handle, and
  // runs the closure on the main thread only if this handler is still alive then.
  using Poster = std::function<void(std::function<void(BrisaHandler&)>)>;
  Poster poster() const;
  // For the unit controllers' callbacks.
  void fullScreenLoaded(BrisaFullScreenAd& unit, bool loaded, int chainIndex);

  void onDestroy() override;

 private:
  enum class Pending { None, Interstitial, Rewarded };
  // True when the SDK is not ready and this request started its initialisation instead.
  bool initInstead(Pending then, double& backOff);
  void startInit(Pending then);
  void setupUnits();
  std::string unitId(const std::string& id, engine::ads::AdFormat format) const;
  int indexOf(const BrisaBanner& b, const std::array<BrisaBanner, 3>& list) const;

  bool initStarted_ = false, initDone_ = false, subscribed_ = false;
  Pending afterInit_ = Pending::None;
  int simplePos_ = 1, simplePos02_ = 2, rectPos_ = 3;
  engine::MainThreadQueue* queue_ = nullptr;
  engine::Handle<BrisaHandler> self_;
};

}  // namespace Tessiro
