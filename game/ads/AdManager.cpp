#include "game/ads/AdManager.h"

#include <ctime>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/state/GameSettings.h"
#include "game/state/NotYetWired.h"

namespace Tessiro {

AdManager* AdManager::Instance() { return Ensure(); }

void AdManager::startUp() {
  // Unlike the base rule, the ad manager keeps duplicates: the scenes hold exactly one.
  runtime().dontDestroyOnLoad(gameObject());
  if (auto* child = gameObject().getComponentInChildren<BrisaHandler>(true)) brisaHandler = engine::handleTo(child);
  buildReleaseDate();
}

void AdManager::buildReleaseDate() {
  releaseBuilt_ = true;
  std::chrono::year_month_day ymd{std::chrono::year(Year), std::chrono::month(unsigned(Month)),
                                  std::chrono::day(unsigned(Day))};
  if (!ymd.ok()) {
    // Not a calendar date: the gate stays open, as an unset date would.
    engine::logWarn("ad release date ", Year, "-", Month, "-", Day, " is not a valid date; ads are allowed");
    releaseDate_ = std::chrono::system_clock::time_point::min();
    return;
  }
  std::tm tm{};
  tm.tm_year = Year - 1900;
  tm.tm_mon = Month - 1;
  tm.tm_mday = Day;
  tm.tm_isdst = -1;  // 00:00 local time of that day
  releaseDate_ = std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

bool AdManager::ShowAdsForTimeCheck() {
  if (!releaseBuilt_) buildReleaseDate();
  return releaseDate_ <= now();
}

#define TESSIRO_NOT_WIRED(op)   \
  calls.push_back(#op);         \
  game::notYetWired("AdManager", #op)

void AdManager::ShowBanner() { TESSIRO_NOT_WIRED(ShowBanner); }
void AdManager::HideBanner() { TESSIRO_NOT_WIRED(HideBanner); }
void AdManager::ShowBanner02() { TESSIRO_NOT_WIRED(ShowBanner02); }
void AdManager::HideBanner02() { TESSIRO_NOT_WIRED(HideBanner02); }
void AdManager::ShowBrisaBannerRectangle() { TESSIRO_NOT_WIRED(ShowBrisaBannerRectangle); }
void AdManager::HideBrisaBannerRectangle() { TESSIRO_NOT_WIRED(HideBrisaBannerRectangle); }
void AdManager::RequestInterstitial() { TESSIRO_NOT_WIRED(RequestInterstitial); }
void AdManager::ExecuteSequence_Interstitial(int) { TESSIRO_NOT_WIRED(ExecuteSequence_Interstitial); }
void AdManager::ExecuteSequence_Rewarded(int) { TESSIRO_NOT_WIRED(ExecuteSequence_Rewarded); }

}  // namespace Tessiro
