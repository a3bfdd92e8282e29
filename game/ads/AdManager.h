// The one facade over the ad networks, alive across scene changes. Screens
// reach it through Instance() every time. Today only the release-date gate
// works; the other operations log once and change nothing.
#pragma once
#include <chrono>
#include <functional>

#include "engine/core/Handle.h"
#include "game/ads/BrisaHandler.h"
#include "game/state/Singleton.h"

namespace Tessiro {

class AdManager : public game::Singleton<AdManager> {
 public:
  // Never null: when no scene holds the manager yet, one is made (and that is logged).
  static AdManager* Instance();

  int Day = 1, Month = 1, Year = 1970;  // release date, from the game settings
  engine::Handle<BrisaHandler> brisaHandler;
  // Injected wall clock, so the date gate is testable.
  std::function<std::chrono::system_clock::time_point()> now = [] { return std::chrono::system_clock::now(); };

  bool ShowAdsForTimeCheck();
  void ShowBanner();
  void HideBanner();
  void ShowBanner02();
  void HideBanner02();
  void ShowBrisaBannerRectangle();
  void HideBrisaBannerRectangle();
  void RequestInterstitial();
  void ExecuteSequence_Interstitial(int sequenceNo);
  void ExecuteSequence_Rewarded(int sequenceNo);

  // Every call of the facade, in order; read by tests of the screens.
  std::vector<std::string> calls;

 protected:
  void startUp() override;

 private:
  void buildReleaseDate();
  std::chrono::system_clock::time_point releaseDate_{};
  bool releaseBuilt_ = false;
};

}  // namespace Tessiro
