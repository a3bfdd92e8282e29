// The first network's per-unit controllers, one per ad-unit id and floor:
// full-screen units (interstitial, rewarded, rewarded interstitial), banner
// controllers (a primary view and a second-slot view each) and app-open
// controllers. Each wraps one SDK ad object, brings the SDK's callbacks to
// the main thread, keeps its loaded and showing flags and reports load results
// to the adapter. Owned by BrisaHandler; the waterfall and refresh timing are
// the adapter's.
#pragma once
#include <chrono>
#include <string>

#include "engine/sdk/ads/AdNetwork.h"

namespace Tessiro {

class BrisaHandler;

enum class BannerType { SimpleBanner = 0, BannerRect = 1 };

// Maps a position code 1..6 to the SDK's position; false (and `pos` kept) for any other code.
bool brisaPosition(int code, engine::ads::BannerPosition& pos);

class BrisaFullScreenAd {
 public:
  std::string adId, name;
  engine::ads::AdFormat format = engine::ads::AdFormat::Interstitial;
  engine::ads::AdId ad = 0;
  bool isLoaded = false;
  int serial = 0;  // answers to an older request are dropped

  void Request(BrisaHandler& handler, int chainIndex);
  // True when it showed; logs " is not ready yet." otherwise.
  bool Show(BrisaHandler& handler);
};

class BrisaBanner {
 public:
  engine::ads::AdId bannerView = 0, bannerView02 = 0;
  std::string bannerAdID, bannerName;
  bool isBannerLoaded = false, isBannerShowing = false;
  int bannerPosition = 0;
  BannerType bannerType = BannerType::SimpleBanner;
  std::string bannerAdID02, bannerName02;
  bool isBannerLoaded02 = false, isBannerShowing02 = false;
  int bannerPosition02 = 0;
  BannerType bannerType02 = BannerType::SimpleBanner;
  engine::ads::BannerPosition adpos = engine::ads::BannerPosition::Bottom;
  engine::ads::BannerPosition adpos02 = engine::ads::BannerPosition::Bottom;
  BrisaHandler* brisaHandler = nullptr;

  void SetupBanner(std::string adId, std::string name, int bannerPos, BannerType type);
  void SetupBanner02(std::string adId, std::string name, int bannerPos, BannerType type);
  void RequestNewBanner();
  void RequestNewBanner02();
  void ShowBanner();
  void HideBanner();
  void ShowBanner02();
  void HideBanner02();
  void DestroyBannerAdObject();

 private:
  int serial_ = 0, serial02_ = 0;
};

class BrisaAppOpenAd {
 public:
  std::string appopenAdID, appopenAdName;
  engine::ads::AdId appOpenAd = 0;
  std::chrono::system_clock::time_point loadTime{};
  bool isShowingAd = false;
  BrisaHandler* brisaHandler = nullptr;

  bool IsLoaded() const { return isLoaded_; }
  void SetupAppOpenAd(std::string adId, std::string name);
  void RequestNewAd();
  // Shown only when an ad is held and it is less than 4 hours old.
  bool IsAdAvailable() const;
  void ShowAdIfAvailable();
  void DestroyAppOpenAdObject();

 private:
  bool isLoaded_ = false;
  int serial_ = 0;
};

}  // namespace Tessiro
