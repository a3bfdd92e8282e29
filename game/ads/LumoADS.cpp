/*
 * Drives an ad network whose splash, interstitial and offer wall are shown as soon as their load
 * succeeds, not held for later. start() sets the main-thread queue, the handle and the listeners,
 * then initializes the SDK; the splash and the preload follow from its answer. Those load answers
 * and the display events are posted to the main thread and dropped if the object is gone. The
 * banner is held by id instead, and its load answer is ignored.
 */
#include "game/ads/LumoADS.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/sdk/ads/AdSdks.h"

namespace Tessiro {

using engine::ads::AdFormat;

void LumoADS::AdDisplayListenerImplementation::adHidden() { engine::logInfo("Ad Hidden"); }
void LumoADS::AdDisplayListenerImplementation::adDisplayed() { engine::logInfo("Ad Displayed"); }
void LumoADS::AdDisplayListenerImplementation::adClicked() { engine::logInfo("Ad Clicked"); }

void LumoADS::AdEventListenerImplementation::onReceiveAd(LumoADS& owner, engine::ads::AdId ad) {
  engine::logInfo("Ad received");
  if (auto* net = owner.sdk()) net->show(ad, owner.displayCallbacks());
}
void LumoADS::AdEventListenerImplementation::onFailedToReceiveAd() { engine::logInfo("Ad failed to receive"); }
void LumoADS::VideoListenerImplementation::onVideoCompleted() { engine::logInfo("Rewarded Video Completed"); }

LumoADS* LumoADS::Instance() { return _instance.get(); }

void LumoADS::attached() {
  // The first one made is the one found, from the moment it exists.
  if (!_instance.get()) _instance = engine::handleTo(this);
}

engine::ads::AdNetwork* LumoADS::sdk() const {
  auto* sdks = runtime().service<engine::ads::AdSdks>();
  return sdks ? sdks->network("lumo") : nullptr;
}

// Until start() sets queue_, posted work is discarded; afterwards the handle is checked on the
// main thread just before the work runs.
LumoADS::Poster LumoADS::poster() const {
  engine::MainThreadQueue* q = queue_;
  engine::Handle<LumoADS> h = self_;
  return [q, h](std::function<void(LumoADS&)> fn) {
    if (!q) return;
    q->post([h, fn = std::move(fn)] {
      if (LumoADS* l = h.get()) fn(*l);
    });
  };
}

// The listeners are dereferenced without a check, which relies on start() having made them.
engine::ads::ShowCallbacks LumoADS::displayCallbacks() {
  engine::ads::ShowCallbacks cb;
  auto post = poster();
  cb.opened = [post] { post([](LumoADS& l) { l.adEventListener->adDisplayListener.adDisplayed(); }); };
  cb.closed = [post](engine::ads::ShowState) {
    post([](LumoADS& l) { l.adEventListener->adDisplayListener.adHidden(); });
  };
  cb.earned = [post](double) { post([](LumoADS& l) { l.videoListener->onVideoCompleted(); }); };
  return cb;
}

void LumoADS::load(AdFormat format, std::function<void(LumoADS&, const engine::ads::LoadResult&)> then) {
  auto* net = sdk();
  if (!net) return;
  net->load({net->testUnitId(format), format},
            [post = poster(), then](const engine::ads::LoadResult& r) { post([then, r](LumoADS& l) { then(l, r); }); });
}

void LumoADS::start() {
  if (_instance.get() == this) runtime().dontDestroyOnLoad(gameObject());
  // The queue, the handle and both listeners must be in place before initialize, because its
  // answer and the later display events use them.
  queue_ = &runtime().mainThread();
  self_ = engine::handleTo(this);
  adEventListener = std::make_unique<AdEventListenerImplementation>();
  videoListener = std::make_unique<VideoListenerImplementation>();
  auto* net = sdk();
  if (!net) return;
  // The splash is the network's own start-up screen: it loads with the SDK and shows at once.
  net->initialize("", [post = poster()](bool ok, std::string) {
    post([ok](LumoADS& l) {
      // After a failed start neither the splash nor the preload is requested.
      if (!ok) return;
      l.ShowSplash();
      l.load(AdFormat::Interstitial, [](LumoADS& me, const engine::ads::LoadResult& r) {
        if (r.loaded) me.preloaded_ = r.ad;
      });
    });
  });
}

void LumoADS::ShowSplash() {
  load(AdFormat::Splash, [](LumoADS& l, const engine::ads::LoadResult& r) {
    if (r.loaded)
      if (auto* net = l.sdk()) net->show(r.ad, l.displayCallbacks());
  });
}

void LumoADS::ShowInterstitial() {
  load(AdFormat::Interstitial, [](LumoADS& l, const engine::ads::LoadResult& r) {
    if (!r.loaded) return;
    if (auto* net = l.sdk()) net->show(r.ad, l.displayCallbacks());
  });
}

void LumoADS::ShowOfferwall() {
  load(AdFormat::OfferWall, [](LumoADS& l, const engine::ads::LoadResult& r) {
    if (r.loaded)
      l.adEventListener->onReceiveAd(l, r.ad);
    else
      l.adEventListener->onFailedToReceiveAd();
  });
}

void LumoADS::ShowBanner() {
  auto* net = sdk();
  // A held id makes repeat calls do nothing, so one banner exists at a time; HideBanner clears the
  // id and so allows a new one.
  if (!net || banner_) return;
  banner_ = net->load({net->testUnitId(AdFormat::Banner), AdFormat::Banner, engine::ads::BannerPosition::Bottom, true},
                      [](const engine::ads::LoadResult&) {});
}

// Destroys the banner instead of making it invisible, so showing it again takes a fresh load.
void LumoADS::HideBanner() {
  auto* net = sdk();
  if (net && banner_) net->destroy(banner_);
  banner_ = 0;
}

void LumoADS::onDestroy() {
  // Only the registered object clears the static handle, so destroying a later duplicate leaves
  // Instance() on the first.
  if (_instance.get() == this) _instance.reset();
  if (!runtime().shuttingDown()) HideBanner();
}

}  // namespace Tessiro
