// An ad network's SDK as the game's adapters see it: initialise, load ad
// units, present full-screen ads, place banners. Every callback arrives on the
// network's own thread, never the main one: an adapter posts to the Runtime's
// main-thread queue before it touches game state. Chosen once by the app
// (local networks, or the null one when ads are off) and kept in AdSdks.
#pragma once
#include <functional>
#include <string>

namespace engine::ads {

enum class AdFormat {
  Banner,
  MediumRectangle,
  Interstitial,
  Rewarded,
  RewardedInterstitial,
  AppOpen,
  Splash,
  OfferWall
};
enum class BannerPosition { Bottom, Top, BottomLeft, BottomRight, TopLeft, TopRight, BottomCenter, TopCenter };
// How a full-screen ad ended: watched to its end (or closed after it could be), skipped, or not known.
enum class ShowState { Completed, Skipped, Unknown };

using AdId = int;  // 0 = none

struct AdError {
  int code = 0;
  std::string message;
};

struct LoadRequest {
  std::string unitId;
  AdFormat format = AdFormat::Interstitial;
  BannerPosition position = BannerPosition::Bottom;  // banners only
  bool showWhenLoaded = true;                        // banners only: visible as soon as it loads
};

struct LoadResult {
  bool loaded = false;
  AdId ad = 0;
  AdError error;
};

struct ShowCallbacks {
  std::function<void()> opened;
  std::function<void()> impression;           // also the moment the impression is paid for
  std::function<void(double amount)> earned;  // rewarded formats watched to the end, before closed
  std::function<void(ShowState)> closed;
  std::function<void(const AdError&)> failed;  // could not be presented
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  virtual std::string name() const = 0;
  // The unit ids this network publishes for test builds; they load like any other unit.
  virtual std::string testUnitId(AdFormat format) const = 0;

  virtual void initialize(std::string appId, std::function<void(bool ok, std::string status)> done) = 0;
  virtual bool initialized() const = 0;
  // Fetches one ad. `done` runs once, on the network's thread, unless the network never answers.
  // The id it returns names the ad (a banner view) from now on, loaded or not.
  virtual AdId load(const LoadRequest& request, std::function<void(const LoadResult&)> done) = 0;
  virtual bool isLoaded(AdId ad) const = 0;
  // Main thread. Presents a loaded full-screen ad; false, with nothing shown, when it is not loaded.
  virtual bool show(AdId ad, ShowCallbacks callbacks) = 0;
  // Main thread. Banners: shown or hidden; a hidden banner stays loaded.
  virtual void setBannerVisible(AdId ad, bool visible) = 0;
  virtual bool bannerVisible(AdId ad) const = 0;
  virtual void destroy(AdId ad) = 0;
  // Main thread, once a frame: delivers what is due by `now` (seconds of the app's unscaled clock).
  virtual void pump(double now) = 0;
  // Ends the network's own thread, if it has one: no callback runs after it returns.
  virtual void stop() {}
};

const char* formatName(AdFormat f);

}  // namespace engine::ads
