// One of our local ad networks: it behaves like a phone ad SDK without any
// server. Loads answer after a configured latency with a fill, no fill, an
// error, a timeout, never or too late (LocalNetworkConfig); every callback is
// delivered on the network's own thread, in the order and at the moment the
// app's clock says, so runs on the fixed clock are repeatable. Presented ads
// are drawn by AdScreens. Created by the app and owned by AdSdks; nothing it
// does leaves the machine.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <queue>
#include <random>
#include <thread>
#include <vector>

#include "engine/sdk/ads/AdNetwork.h"
#include "engine/sdk/ads/LocalNetworkConfig.h"

namespace engine {
class MainThreadQueue;
}

namespace engine::ads {

class AdScreens;

class LocalAdNetwork : public AdNetwork, public std::enable_shared_from_this<LocalAdNetwork> {
 public:
  // Without screens (or a main queue) the ads play unseen for their length, as in a test without a window.
  LocalAdNetwork(LocalNetworkConfig config, std::shared_ptr<AdScreens> screens, MainThreadQueue* mainQueue);
  ~LocalAdNetwork() override;

  std::string name() const override { return config_.name; }
  std::string testUnitId(AdFormat format) const override;
  void initialize(std::string appId, std::function<void(bool ok, std::string status)> done) override;
  bool initialized() const override;
  AdId load(const LoadRequest& request, std::function<void(const LoadResult&)> done) override;
  bool isLoaded(AdId ad) const override;
  bool show(AdId ad, ShowCallbacks callbacks) override;
  void setBannerVisible(AdId ad, bool visible) override;
  bool bannerVisible(AdId ad) const override;
  void destroy(AdId ad) override;
  void pump(double now) override;
  void stop() override;

  const LocalNetworkConfig& config() const { return config_; }
  // The thread the callbacks run on (tests check that it is not theirs).
  std::thread::id sdkThread() const { return worker_.get_id(); }

 private:
  enum class Init { None, Running, Done, Failed };
  struct Ad {
    LoadRequest request;
    bool loaded = false, shown = false, visible = true, destroyed = false;
  };
  struct Event {
    double due;
    std::uint64_t order;
    std::function<void()> fn;
    bool operator>(const Event& o) const { return due != o.due ? due > o.due : order > o.order; }
  };
  void scheduleLocked(double due, std::function<void()> fn);
  Answer nextAnswerLocked();
  void answerLocked(AdId id, Answer a, double base, std::function<void(const LoadResult&)> done);
  void finishShow(AdId id, AdFormat format, ShowCallbacks cb, ShowState state);
  void run();

  LocalNetworkConfig config_;
  std::shared_ptr<AdScreens> screens_;
  MainThreadQueue* mainQueue_;

  mutable std::mutex m_;
  std::condition_variable wake_, pumped_;
  std::priority_queue<Event, std::vector<Event>, std::greater<>> events_;
  std::uint64_t order_ = 0, pumpAsked_ = 0, pumpDone_ = 0;
  double now_ = 0;
  bool stop_ = false;
  Init init_ = Init::None;
  std::vector<std::function<void()>> afterInit_;  // loads made while initialising
  std::vector<std::function<void(bool, std::string)>> initWaiters_;
  std::map<AdId, Ad> ads_;
  AdId nextId_ = 0;
  std::mt19937 rng_;
  std::size_t scriptAt_ = 0;
  std::thread worker_;
};

}  // namespace engine::ads
