/*
 * Runs one ad network's interstitial and rewarded placements and its banner, from SDK start-up to
 * release. Setup picks the ids and starts the SDK; a request made before that has succeeded is not
 * queued, it only makes sure a start attempt is under way. SDK answers are posted to the
 * main-thread queue and run there only while the handler still exists. The placements and the
 * banner carry serial numbers, so an answer to a replaced request leaves the flags alone.
 */
#include "game/ads/CorvinAdsHandler.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/sdk/ads/AdSdks.h"
#include "game/ads/AdManager.h"
#include "game/ads/AdSettings.h"

namespace Tessiro {

using engine::ads::AdFormat;
using engine::ads::BannerPosition;

engine::ads::AdNetwork* CorvinAdsHandler::sdk() const {
  auto* sdks = runtime().service<engine::ads::AdSdks>();
  return sdks ? sdks->network("corvin") : nullptr;
}

// The returned function holds the queue and a handle by value, not a raw pointer to the handler,
// because an SDK answer can outlive it. The handle is resolved when the posted task runs, so if
// the handler was destroyed in between, the task does nothing.
CorvinAdsHandler::Poster CorvinAdsHandler::poster() const {
  engine::MainThreadQueue* q = queue_;
  engine::Handle<CorvinAdsHandler> h = self_;
  return [q, h](std::function<void(CorvinAdsHandler&)> fn) {
    if (!q) return;
    q->post([h, fn = std::move(fn)] {
      if (CorvinAdsHandler* c = h.get()) fn(*c);
    });
  };
}

void CorvinAdsHandler::InitCorvinAds() {
  // Both must be set before startInit: poster() copies them, and with a null queue the init answer
  // would be dropped, leaving initStarted_ true and blocking later attempts.
  queue_ = &runtime().mainThread();
  self_ = engine::handleTo(this);
  const AdConfig& c = adConfig(runtime());
  const AdSettings& s = c.settings;
  auto* net = sdk();
  // Test units replace the configured ids only when the network is available; without it the
  // platform's own id is used even in test mode.
  auto id = [&](const std::string& android, const std::string& ios, AdFormat f) {
    if (c.isTestAds && net) return net->testUnitId(f);
    return c.android() ? android : ios;
  };
  gameId_ = c.android() ? s.corvinAppIDAndroid : s.corvinAppIDIOS;
  interstitial_.id = id(s.corvinInterstitialIDAndroid, s.corvinInterstitialIDIOS, AdFormat::Interstitial);
  rewarded_.id = id(s.corvinRewardVideoIDAndroid, s.corvinRewardVideoIDIOS, AdFormat::Rewarded);
  bannerAdID = id(s.corvinBannerIDAndroid, s.corvinBannerIDIOS, AdFormat::Banner);
  if (!initDone_) startInit();
}

void CorvinAdsHandler::startInit() {
  auto* net = sdk();
  if (!net || initStarted_ || initDone_) return;
  initStarted_ = true;
  auto post = poster();
  net->initialize(gameId_, [post](bool ok, std::string status) {
    post([ok, status](CorvinAdsHandler& c) {
      c.initStarted_ = false;
      if (!ok) {
        engine::logInfo("Corvin Ads initialization failed => error: INTERNAL_ERROR, message: ", status);
        return;  // the next show or load tries again
      }
      c.initDone_ = true;
      engine::logInfo("Corvin Ads initialization complete.");
      c.load(c.interstitial_);
    });
  });
}

void CorvinAdsHandler::load(Placement& p) {
  auto* net = sdk();
  if (!net) return;
  if (!initDone_) {
    startInit();
    return;
  }
  // A placement that holds an ad keeps it: a reload would throw away the ad a show is about to use.
  if (p.loaded && net->isLoaded(p.ad)) return;
  // Outdates any answer still on its way: if request 1 is pending when request 2 starts, the
  // serial becomes 2 and the answer carrying s = 1 is ignored.
  const int s = ++p.serial;
  Placement* self = &p;  // a member: alive whenever the handler is
  if (p.ad) net->destroy(p.ad);
  p.ad = net->load({p.id, p.format}, [post = poster(), self, s](const engine::ads::LoadResult& r) {
    post([self, s, r](CorvinAdsHandler&) {
      if (self->serial != s) return;
      self->loaded = r.loaded;
      if (r.loaded)
        engine::logInfo("Corvin Ads Loaded: ", self->id);
      else
        engine::logInfo("Corvin Ads Error loading Ad Unit: ", self->id, " - NO_FILL - ", r.error.message, " (code ",
                        r.error.code, ")");
    });
  });
}

void CorvinAdsHandler::RequestNewInterstitial() { load(interstitial_); }
void CorvinAdsHandler::RequestNewRewardedAd() { load(rewarded_); }

bool CorvinAdsHandler::show(Placement& p) {
  auto* net = sdk();
  if (!net) return false;
  if (!initDone_) {
    startInit();
    return false;
  }
  if (!p.loaded) return false;
  // Cleared before the SDK is asked, so one load backs at most one show attempt. A refused show
  // also leaves it false, which lets the next load() get past its early return and replace the ad.
  p.loaded = false;
  const bool rewarded = p.format == AdFormat::Rewarded;
  const std::string id = p.id;
  auto post = poster();
  // The completion state is delivered once per show; only "completed" on the rewarded placement pays.
  engine::ads::ShowCallbacks cb;
  cb.closed = [post, rewarded, id](engine::ads::ShowState state) {
    post([rewarded, id, state](CorvinAdsHandler&) {
      const char* names[3] = {"COMPLETED", "SKIPPED", "UNKNOWN"};
      engine::logInfo("Corvin Ads show complete: ", id, " ", names[int(state)]);
      if (rewarded && state == engine::ads::ShowState::Completed) AdManager::Instance()->RewardUser();
    });
  };
  cb.failed = [post, id](const engine::ads::AdError& e) {
    post([id, e](CorvinAdsHandler&) {
      engine::logInfo("Corvin Ads Error showing Ad Unit ", id, ": INTERNAL_ERROR - ", e.message);
    });
  };
  if (!net->show(p.ad, cb)) {
    engine::logInfo("Corvin Ads Error showing Ad Unit ", id, ": NOT_READY - the placement holds no ad");
    return false;
  }
  // True means only that the SDK accepted the show; how it ended, and whether a reward is due,
  // arrives later through the callbacks.
  return true;
}

bool CorvinAdsHandler::ShowInterstitialAd() { return show(interstitial_); }
bool CorvinAdsHandler::ShowRewardedAd() { return show(rewarded_); }

void CorvinAdsHandler::RequestNewBanner() {
  auto* net = sdk();
  if (!net) return;
  if (!initDone_) {
    startInit();
    return;
  }
  bannerPosition = AdManager::Instance()->PositionBannerSimpleInteger();
  static const BannerPosition map[6] = {BannerPosition::BottomCenter, BannerPosition::TopCenter,
                                        BannerPosition::BottomLeft,   BannerPosition::BottomRight,
                                        BannerPosition::TopLeft,      BannerPosition::TopRight};
  // Codes 1 to 6 index the table from 0, so 3 gives map[2], BottomLeft. Any other code leaves
  // adpos as it was.
  if (bannerPosition >= 1 && bannerPosition <= 6) adpos = map[bannerPosition - 1];
  if (bannerView_) net->destroy(bannerView_);
  const int s = ++bannerSerial_;
  // Loaded but not shown until asked; the flags change on the main thread, not the SDK's.
  bannerView_ =
      net->load({bannerAdID, AdFormat::Banner, adpos, false}, [post = poster(), s](const engine::ads::LoadResult& r) {
        post([s, r](CorvinAdsHandler& c) {
          if (c.bannerSerial_ != s) return;
          c.isBannerLoaded = r.loaded;
          if (r.loaded)
            engine::logInfo("CorvinAds Banner loaded!");
          else
            engine::logInfo("CorvinAds Banner Error: ", r.error.message);
        });
      });
}

// Needs a view whose load has succeeded. Calling it again while showing repeats the visibility
// call but logs only on the change.
void CorvinAdsHandler::ShowBanner() {
  auto* net = sdk();
  if (!net || !bannerView_ || !isBannerLoaded) return;
  net->setBannerVisible(bannerView_, true);
  if (!isBannerShowing) engine::logInfo("CorvinAds Banner Showing!");
  isBannerShowing = true;
}

// Only hides the view and keeps its id and loaded flag, so ShowBanner can bring it back without a
// new request.
void CorvinAdsHandler::HideBanner() {
  auto* net = sdk();
  if (net && bannerView_) net->setBannerVisible(bannerView_, false);
  if (isBannerShowing) engine::logInfo("CorvinAds Banner Hiding!");
  isBannerShowing = false;
}

void CorvinAdsHandler::onDestroy() {
  if (runtime().shuttingDown()) return;
  if (auto* net = sdk()) {
    for (Placement* p : {&interstitial_, &rewarded_})
      if (p->ad) net->destroy(p->ad);
    if (bannerView_) net->destroy(bannerView_);
  }
}

}  // namespace Tessiro
