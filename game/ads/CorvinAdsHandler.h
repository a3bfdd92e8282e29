// Adapter of the second ad network, a child of the ad manager's object:
// interstitial and rewarded-video placements with load and show callbacks,
// and the fallback banner. Its SDK callbacks reach it through the main-thread
// queue like the first network's. It pays nothing itself: a rewarded show
// that completes hands over to the ad manager's reward step.
#pragma once
#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/sdk/ads/AdNetwork.h"

namespace engine {
class MainThreadQueue;
}

namespace Tessiro {

class CorvinAdsHandler : public engine::Behaviour {
 public:
  std::string bannerAdID;
  bool isBannerLoaded = false, isBannerShowing = false;
  int bannerPosition = 0;
  engine::ads::BannerPosition adpos = engine::ads::BannerPosition::BottomCenter;

  void InitCorvinAds();
  bool initialized() const { return initDone_; }
  bool ShowInterstitialAd();
  bool ShowRewardedAd();
  void RequestNewInterstitial();
  void RequestNewRewardedAd();
  void RequestNewBanner();
  void ShowBanner();
  void HideBanner();
  bool interstitialLoaded() const { return interstitial_.loaded; }
  bool rewardedLoaded() const { return rewarded_.loaded; }

  void onDestroy() override;

 private:
  struct Placement {
    std::string id;
    engine::ads::AdFormat format;
    engine::ads::AdId ad = 0;
    bool loaded = false;
    int serial = 0;
  };
  using Poster = std::function<void(std::function<void(CorvinAdsHandler&)>)>;
  Poster poster() const;
  engine::ads::AdNetwork* sdk() const;
  void startInit();
  void load(Placement& p);
  bool show(Placement& p);

  std::string gameId_;
  bool initStarted_ = false, initDone_ = false;
  Placement interstitial_{"", engine::ads::AdFormat::Interstitial};
  Placement rewarded_{"", engine::ads::AdFormat::Rewarded};
  engine::ads::AdId bannerView_ = 0;
  int bannerSerial_ = 0;
  engine::MainThreadQueue* queue_ = nullptr;
  engine::Handle<CorvinAdsHandler> self_;
};

}  // namespace Tessiro
