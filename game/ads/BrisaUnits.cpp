/*
 * Does the SDK work for single ad units: load, show, hide and destroy. A request raises the unit's
 * serial and starts a load; the result is posted to the main thread, where it is ignored if a
 * newer request has raised the serial since. A current failure goes to the handler, which asks the
 * next floor. Callbacks keep raw pointers to the units, which holds because the units live in the
 * handler's arrays and the poster runs nothing once the handler is gone.
 */
#include "game/ads/BrisaUnits.h"

#include <memory>

#include "engine/core/Log.h"
#include "game/ads/AdManager.h"
#include "game/ads/BrisaHandler.h"

namespace Tessiro {

using engine::ads::AdFormat;
using engine::ads::BannerPosition;
using engine::ads::LoadResult;

// Codes run from 1 to 6, one higher than the BannersPosition values: BottomRight is 3 there and 4
// here. For 0 or 7 the result is false and pos stays as it was, so a banner request then keeps its
// earlier position.
bool brisaPosition(int code, BannerPosition& pos) {
  static const BannerPosition map[6] = {BannerPosition::Bottom,     BannerPosition::Top,
                                        BannerPosition::BottomLeft, BannerPosition::BottomRight,
                                        BannerPosition::TopLeft,    BannerPosition::TopRight};
  if (code < 1 || code > 6) return false;
  pos = map[code - 1];
  return true;
}

// ---- full-screen units -------------------------------------------------------

void BrisaFullScreenAd::Request(BrisaHandler& handler, int chainIndex) {
  engine::ads::AdNetwork* net = handler.sdk();
  // Marks this request. If it is 4 and another request raises it to 5 before the answer comes, the
  // answer to 4 is dropped and cannot push the waterfall on a second time.
  const int s = ++serial;
  isLoaded = false;
  if (net && ad) net->destroy(ad);
  ad = 0;
  // Without a network no result will come, so the chain ends here and no lower floor is asked.
  if (!net) return;
  BrisaFullScreenAd* self = this;  // owned by the handler: alive whenever the handler is
  ad = net->load({adId, format}, [post = handler.poster(), self, s, chainIndex](const LoadResult& r) {
    post([self, s, chainIndex, r](BrisaHandler& h) {
      if (self->serial != s) return;  // a newer request took over
      if (r.loaded) {
        self->isLoaded = true;
        engine::logInfo("BRISA ", self->name, " loaded");
      } else {
        self->isLoaded = false;
        engine::logInfo("BRISA ", self->name, " failed to load: ", r.error.message, " (code ", r.error.code, ")");
      }
      h.fullScreenLoaded(*self, r.loaded, chainIndex);
    });
  });
}

// True means that the SDK accepted the show, not that the user has watched it; the reward comes
// later through earned. False lets the handler try its next unit.
bool BrisaFullScreenAd::Show(BrisaHandler& handler) {
  engine::ads::AdNetwork* net = handler.sdk();
  if (!isLoaded || !net || !net->isLoaded(ad)) {
    engine::logInfo("BRISA ", name, " is not ready yet.");
    return false;
  }
  BrisaFullScreenAd* self = this;
  // One show pays at most once, whatever the SDK repeats.
  auto paid = std::make_shared<bool>(false);
  engine::ads::ShowCallbacks cb;
  auto post = handler.poster();
  // Copies of this callback share one flag through the pointer. It is tested and set inside the
  // posted closure, so repeated SDK calls are settled one after another on the main thread.
  cb.earned = [post, self, paid](double amount) {
    post([self, paid, amount](BrisaHandler&) {
      if (*paid) return;
      *paid = true;
      engine::logInfo("BRISA ", self->name, " OnUserEarnedReward: ", amount);
      AdManager::Instance()->RewardUser();
    });
  };
  cb.closed = [post, self](engine::ads::ShowState) {
    post([self](BrisaHandler&) { engine::logInfo("BRISA ", self->name, " closed"); });
  };
  cb.failed = [post, self](const engine::ads::AdError& e) {
    post([self, e](BrisaHandler&) { engine::logInfo("BRISA ", self->name, " failed to show: ", e.message); });
  };
  if (!net->show(ad, cb)) {
    engine::logInfo("BRISA ", name, " is not ready yet.");
    isLoaded = false;
    return false;
  }
  isLoaded = false;
  engine::logInfo("BRISA ", name, " showing");
  return true;
}

// ---- banners -----------------------------------------------------------------

void BrisaBanner::SetupBanner(std::string adId, std::string name, int bannerPos, BannerType type) {
  bannerAdID = std::move(adId);
  bannerName = std::move(name);
  bannerPosition = bannerPos;
  bannerType = type;
}

void BrisaBanner::SetupBanner02(std::string adId, std::string name, int bannerPos, BannerType type) {
  bannerAdID02 = std::move(adId);
  bannerName02 = std::move(name);
  bannerPosition02 = bannerPos;
  bannerType02 = type;
}

void BrisaBanner::RequestNewBanner() {
  BrisaHandler* h = brisaHandler;
  engine::ads::AdNetwork* net = h ? h->sdk() : nullptr;
  if (!net) return;
  brisaPosition(bannerPosition, adpos);
  // The adapter hid the old view already; it is released here, not left loaded behind the new one.
  if (bannerView) net->destroy(bannerView);
  const int s = ++serial_;
  BrisaBanner* self = this;
  const AdFormat size = bannerType == BannerType::BannerRect ? AdFormat::MediumRectangle : AdFormat::Banner;
  bannerView = net->load({bannerAdID, size, adpos, true}, [post = h->poster(), self, s](const LoadResult& r) {
    post([self, s, r](BrisaHandler& handler) {
      if (self->serial_ != s) return;
      if (r.loaded) {
        engine::logInfo("BRISA ", self->bannerName, " Loaded");
        self->isBannerLoaded = true;
        handler.AfterBannerLoadCallback(*self, true, self->bannerType);
      } else {
        engine::logInfo("BRISA ", self->bannerName, " failed to load: ", r.error.message);
        self->isBannerLoaded = self->isBannerShowing = false;
        handler.AfterBannerLoadCallback(*self, false, self->bannerType);
      }
    });
  });
}

// The second slot has its own serial, so a request here does not outdate a load still running for
// the first. Only a failure is passed on to the handler.
void BrisaBanner::RequestNewBanner02() {
  BrisaHandler* h = brisaHandler;
  engine::ads::AdNetwork* net = h ? h->sdk() : nullptr;
  if (!net) return;
  brisaPosition(bannerPosition02, adpos02);
  if (bannerView02) net->destroy(bannerView02);
  const int s = ++serial02_;
  BrisaBanner* self = this;
  bannerView02 =
      net->load({bannerAdID02, AdFormat::Banner, adpos02, true}, [post = h->poster(), self, s](const LoadResult& r) {
        post([self, s, r](BrisaHandler& handler) {
          if (self->serial02_ != s) return;
          if (r.loaded) {
            engine::logInfo("BRISA ", self->bannerName02, " Loaded");
            self->isBannerLoaded02 = true;
          } else {
            engine::logInfo("BRISA ", self->bannerName02, " failed to load: ", r.error.message);
            self->isBannerLoaded02 = self->isBannerShowing02 = false;
            handler.AfterBannerLoadCallback02(*self);
          }
        });
      });
}

void BrisaBanner::ShowBanner() {
  if (!bannerView || !brisaHandler) return;
  isBannerShowing = true;
  engine::logInfo("BRISA ", bannerName, " called for showing!");
  if (auto* net = brisaHandler->sdk()) net->setBannerVisible(bannerView, true);
}

// Leaves isBannerLoaded alone, so the handler can show the same view again without a load.
void BrisaBanner::HideBanner() {
  if (!bannerView || !brisaHandler) return;
  isBannerShowing = false;
  if (auto* net = brisaHandler->sdk()) net->setBannerVisible(bannerView, false);
  engine::logInfo("BRISA ", bannerName, " called for hiding!");
}

void BrisaBanner::ShowBanner02() {
  if (!bannerView02 || !brisaHandler) return;
  isBannerShowing02 = true;
  engine::logInfo("BRISA ", bannerName02, " called for showing!");
  if (auto* net = brisaHandler->sdk()) net->setBannerVisible(bannerView02, true);
}

void BrisaBanner::HideBanner02() {
  if (!bannerView02 || !brisaHandler) return;
  isBannerShowing02 = false;
  if (auto* net = brisaHandler->sdk()) net->setBannerVisible(bannerView02, false);
  engine::logInfo("BRISA ", bannerName02, " called for hiding!");
}

void BrisaBanner::DestroyBannerAdObject() {
  auto* net = brisaHandler ? brisaHandler->sdk() : nullptr;
  if (bannerView) {
    ++serial_;  // no callback of the old view reaches us any more
    isBannerLoaded = isBannerShowing = false;
    if (net) net->destroy(bannerView);
    bannerView = 0;
  }
  if (bannerView02) {
    ++serial02_;
    isBannerLoaded02 = isBannerShowing02 = false;
    if (net) net->destroy(bannerView02);
    bannerView02 = 0;
  }
}

// ---- app-open ----------------------------------------------------------------

void BrisaAppOpenAd::SetupAppOpenAd(std::string adId, std::string name) {
  appopenAdID = std::move(adId);
  appopenAdName = std::move(name);
}

// The id returned by load is not kept: the ad is taken from the result once it has loaded. Until
// then the unit still holds its earlier ad.
void BrisaAppOpenAd::RequestNewAd() {
  BrisaHandler* h = brisaHandler;
  engine::ads::AdNetwork* net = h ? h->sdk() : nullptr;
  if (!net) return;
  const int s = ++serial_;
  BrisaAppOpenAd* self = this;
  net->load({appopenAdID, AdFormat::AppOpen}, [post = h->poster(), self, s](const LoadResult& r) {
    post([self, s, r](BrisaHandler& handler) {
      if (self->serial_ != s) return;
      if (!r.loaded) {
        engine::logInfo("Failed to load the ad. (reason: ", r.error.message, ")");
        self->isLoaded_ = false;
        handler.AfterAppOpenLoadCallback(*self, false);
        return;
      }
      // The earlier ad is released only now that its replacement is there. The comparison spares
      // the new ad if the SDK reports the id already held.
      if (auto* n = handler.sdk(); n && self->appOpenAd && self->appOpenAd != r.ad) n->destroy(self->appOpenAd);
      self->appOpenAd = r.ad;
      self->loadTime = handler.utcNow();
      engine::logInfo("BRISA ", self->appopenAdName, " loaded");
      self->isLoaded_ = true;
      handler.IsAnyAppOpenAdReady = true;
    });
  });
}

// The comparison is strict: an ad loaded at 08:00 is available at 11:59 and no longer at 12:00.
// loadTime comes from the same utcNow, so a pinned clock governs both.
bool BrisaAppOpenAd::IsAdAvailable() const {
  if (!appOpenAd || !brisaHandler) return false;
  return brisaHandler->utcNow() - loadTime < std::chrono::hours(4);
}

void BrisaAppOpenAd::ShowAdIfAvailable() {
  BrisaHandler* h = brisaHandler;
  engine::ads::AdNetwork* net = h ? h->sdk() : nullptr;
  if (!net || !IsAdAvailable()) return;
  BrisaAppOpenAd* self = this;
  auto log = [self](const char* suffix) { engine::logInfo("BRISA ", self->appopenAdName, suffix); };
  engine::ads::ShowCallbacks cb;
  auto post = h->poster();
  cb.impression = [post, log] {
    post([log](BrisaHandler&) { log(" OnAdDidRecordImpression"); });
    post([log](BrisaHandler&) { log(" OnPaidEvent"); });
  };
  cb.opened = [post, self, log] {
    post([self, log](BrisaHandler&) {
      log(" OnAdDidPresentFullScreenContent");
      self->isShowingAd = true;
      self->isLoaded_ = false;  // paid for: the next show needs a new ad
    });
  };
  cb.closed = [post, self, log](engine::ads::ShowState) {
    post([self, log](BrisaHandler& handler) {
      log(" OnAdDidDismissFullScreenContent");
      self->isShowingAd = false;
      self->isLoaded_ = false;
      handler.RequestNewAppOpenAd();
    });
  };
  // Moved out before the show, because a load that succeeds meanwhile destroys whatever appOpenAd
  // holds, and that must not be the ad on screen. With 0 left there, IsAdAvailable refuses another
  // show until a new ad arrives.
  const engine::ads::AdId shown = appOpenAd;
  appOpenAd = 0;  // an app-open ad is shown once
  // If the SDK refuses, the state is reset and a new load requested right here, as closed does
  // after a normal show.
  if (!net->show(shown, cb)) {
    log(" OnAdFailedToPresentFullScreenContent");
    isLoaded_ = false;
    h->RequestNewAppOpenAd();
  }
}

void BrisaAppOpenAd::DestroyAppOpenAdObject() {
  // Raised even when no ad is held: a load under way has not stored its id yet, and its result
  // would otherwise put an ad into the unit after this clean-up.
  ++serial_;
  if (appOpenAd && brisaHandler)
    if (auto* net = brisaHandler->sdk()) net->destroy(appOpenAd);
  appOpenAd = 0;
  isLoaded_ = false;
}

}  // namespace Tessiro
