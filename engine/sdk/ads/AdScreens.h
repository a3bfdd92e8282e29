// What the local ad networks draw in the game window: full-screen ads (an
// interstitial with a close button after a few seconds, a rewarded video with
// its countdown and a skip that forfeits, the app-open card, the auxiliary
// network's splash and offer wall) and banners at their positions. Built with
// the engine's UI widgets on one canvas above every game canvas that survives
// scene loads; each ad carries an "Ad" mark. While a full-screen ad is up the
// game's audio is paused, and put back as it was when the last one closes.
// One per Runtime, shared by the networks (AdSdks owns it); main thread only.
// It does not decide when ads load or pay: the networks do.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/sdk/ads/AdNetwork.h"

namespace engine {
class Runtime;
}

namespace engine::ads {

class AdScreens : public std::enable_shared_from_this<AdScreens> {
 public:
  explicit AdScreens(Runtime& rt) : rt_(rt) {}
  static constexpr int kSortOrder = 1000;  // above every canvas of the game

  struct FullScreen {
    AdFormat format = AdFormat::Interstitial;
    std::string network;
    double closeAfter = 5.0;                  // seconds until the close (or continue) button shows
    double video = 15.0;                      // rewarded: the video's length; splash: when it closes itself
    std::function<void(ShowState)> finished;  // once, when the ad goes away
  };
  // Builds the ad on screen; false when no screen can be built (the app is shutting down).
  bool open(FullScreen ad);
  int openCount() const { return open_; }

  void placeBanner(AdId id, const std::string& network, AdFormat size, BannerPosition position);
  void setBannerShown(AdId id, bool shown);
  void removeBanner(AdId id);
  // The banner's object, or null (tests read where it sits).
  GameObject* banner(AdId id) const;
  // How much of the screen's height the banners shown along its top edge cover, 0..1, so a
  // game screen can keep what the player reads out of that strip.
  float topBandShare() const;

  // For a replay: told of every full-screen ad as it opens (a recording keeps what it was), and,
  // while set, the top band a recorded run had in place of the banners shown now (a playback).
  std::function<void(const FullScreen&)> opened;
  std::optional<float> topBandOverride;

 private:
  friend class AdScreen;
  void closed();
  // Called each frame an ad is up: sound the game turned on meanwhile stays off until the ad goes.
  void keepQuiet();
  void keepFullScreenOnTop();
  GameObject& canvas();

  Runtime& rt_;
  Handle<GameObject> canvas_;
  std::map<AdId, Handle<GameObject>> banners_;
  int open_ = 0;
  bool audioWasPaused_ = false;
};

}  // namespace engine::ads
