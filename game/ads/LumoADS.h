// A small wrapper over the auxiliary ad network, apart from the ad manager:
// when it starts it shows the network's splash ad and preloads one ad; it
// also offers an interstitial, the offer wall and a bottom banner. No reward
// is tied to this network. Made by the ad manager when the ads settings turn
// the auxiliary network on.
#pragma once
#include <functional>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/sdk/ads/AdNetwork.h"

namespace engine {
class MainThreadQueue;
}

namespace Tessiro {

class LumoADS : public engine::Behaviour {
 public:
  class AdDisplayListenerImplementation {
   public:
    void adHidden();
    void adDisplayed();
    void adClicked();
  };
  class AdEventListenerImplementation {
   public:
    AdDisplayListenerImplementation adDisplayListener;
    // Shows the received ad with its display listener.
    void onReceiveAd(LumoADS& owner, engine::ads::AdId ad);
    void onFailedToReceiveAd();
  };
  class VideoListenerImplementation {
   public:
    void onVideoCompleted();  // logged only: this network pays nothing
  };

  // The living one (the first made), or null when the settings leave the network off.
  static LumoADS* Instance();
  std::unique_ptr<AdEventListenerImplementation> adEventListener;
  std::unique_ptr<VideoListenerImplementation> videoListener;

  void ShowSplash();
  void ShowInterstitial();
  void ShowOfferwall();
  void ShowBanner();
  void HideBanner();

  void attached() override;
  void start() override;
  void onDestroy() override;

  engine::ads::AdNetwork* sdk() const;
  engine::ads::AdId preloaded() const { return preloaded_; }

 private:
  using Poster = std::function<void(std::function<void(LumoADS&)>)>;
  Poster poster() const;
  void load(engine::ads::AdFormat format, std::function<void(LumoADS&, const engine::ads::LoadResult&)> then);
  engine::ads::ShowCallbacks displayCallbacks();
  static inline engine::Handle<LumoADS> _instance;
  engine::MainThreadQueue* queue_ = nullptr;
  engine::Handle<LumoADS> self_;
  engine::ads::AdId preloaded_ = 0, banner_ = 0;
};

}  // namespace Tessiro
