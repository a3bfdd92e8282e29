// The one facade over the ad networks, alive across scene changes; screens
// reach it through Instance() every time and never talk to an adapter. It
// tries the networks in the order of the configured sequences, waits for a
// rewarded ad behind its loading overlay, gates banners by the release date
// and hands an earned reward to the reward manager. What a reward does is the
// reward manager's business; how an ad loads is the adapters'.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Task.h"
#include "game/ads/AdSettings.h"
#include "game/ads/BrisaHandler.h"
#include "game/ads/CorvinAdsHandler.h"
#include "game/state/Singleton.h"

namespace Tessiro {

class AdManager : public game::Singleton<AdManager> {
 public:
  // Never null: when no scene holds the manager yet, one is made (and that is logged).
  static AdManager* Instance();

  int Day = 1, Month = 1, Year = 1970;  // release date, from the game settings
  bool isTestAds = true;
  AdSettings settings;
  engine::Handle<BrisaHandler> brisaHandler;
  engine::Handle<CorvinAdsHandler> corvinAdsHandler;
  int caseSwitchInteger = 0, caseSwitchInteger02 = 0;
  std::vector<AdNetworkSequence> interstitialAdSequences;
  std::vector<AdNetworkSequence> rewardedAdSequences;
  engine::Handle<engine::GameObject> adLoadingCanvas, closeButton;
  // Raised when no network of a rewarded sequence showed an ad.
  static inline std::vector<std::function<void()>> OnRewardedAdNotAvailable;
  // What the networks answered the game, for a replay: `heard` is told each answer (a recording),
  // `standIn`, when set, answers in their place and no network is asked (a playback). A reward
  // reaches the game through RewardUser from the main-thread queue: `rewardHeard` is told of it.
  enum class Ask : std::uint8_t { RewardedReady = 1, ShowRewarded = 2, ShowInterstitial = 3 };
  static inline std::function<void(Ask, bool)> heard;
  static inline std::function<bool(Ask)> standIn;
  static inline std::function<void()> rewardHeard;
  // Above 0 while a network is being asked: a full-screen ad opened now is that answer's.
  static inline int asking = 0;
  // Injected wall clock, so the date gate is testable.
  std::function<std::chrono::system_clock::time_point()> now = [] { return std::chrono::system_clock::now(); };

  // The reward manager's side of a rewarded ad: told when one is asked for and when one is
  // earned. Wired where the managers are built, which knows both folders.
  std::function<void()> onRewardedRequest, onRewardEarned;

  bool ShowAdsForTimeCheck();
  void ShowBanner();
  void HideBanner();
  void ShowBanner02();
  void HideBanner02();
  void ShowBrisaBannerRectangle();
  void HideBrisaBannerRectangle();
  void RequestInterstitial();
  void RequestInterstitialDelayed(double delayTime);
  void ExecuteSequence_Interstitial(int sequenceNo);
  void ExecuteSequence_Rewarded(int sequenceNo);
  void RewardUser();
  void ShowBannerSimpleBrisa(bool show);
  void ShowBannerCorvin(bool show);
  void ShowBannerRectBrisa(bool show);
  void HideAllBanners();
  void HideAllBannerRects();
  void RequestCorvinBanner();
  int PositionBannerSimpleInteger();
  int PositionBannerSimpleInteger02();
  int PositionBannerRectInteger();

  bool amazon() const { return settings.pmTargetPlatform == TargetPlatform::AMAZON; }
  // Rewarded sequences still waiting or trying networks (the overlay is shared by all).
  int rewardedRunning() const { return rewardedRunning_; }

  void onDisable() override;
  void onDestroy() override;

 protected:
  void startUp() override;

 private:
  void buildReleaseDate();
  void buildLoadingCanvas();
  int positionCode(BannersPosition p, int& store);
  bool ask(Ask what, const std::function<bool()>& network);
  engine::Task interstitialSequence(int sequenceNo);
  engine::Task rewardedSequence(int sequenceNo);
  engine::Task rewardStep();
  std::chrono::year_month_day releaseDate_{};  // not ok() when the date cannot be read: ads stay off
  bool releaseBuilt_ = false;
  int rewardedRunning_ = 0;
};

}  // namespace Tessiro
