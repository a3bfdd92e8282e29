// The network of a player who switched ads off: it initialises and answers
// every load with "no fill", so the game's fallbacks run and nothing shows.
// Answers come at the next pump, never inside the call that asked.
#pragma once
#include <functional>
#include <mutex>
#include <vector>

#include "engine/sdk/ads/AdNetwork.h"

namespace engine::ads {

class NullAdNetwork : public AdNetwork {
 public:
  explicit NullAdNetwork(std::string name) : name_(std::move(name)) {}
  std::string name() const override { return name_; }
  std::string testUnitId(AdFormat f) const override { return "test/" + name_ + "/" + formatName(f); }
  void initialize(std::string, std::function<void(bool, std::string)> done) override {
    post([this, done] {
      init_ = true;
      done(true, "Ready (ads are off)");
    });
  }
  bool initialized() const override { return init_; }
  AdId load(const LoadRequest&, std::function<void(const LoadResult&)> done) override {
    AdId id = ++next_;
    post([done, id] { done({false, id, {3, "No fill (ads are off)"}}); });
    return id;
  }
  bool isLoaded(AdId) const override { return false; }
  bool show(AdId, ShowCallbacks) override { return false; }
  void setBannerVisible(AdId, bool) override {}
  bool bannerVisible(AdId) const override { return false; }
  void destroy(AdId) override {}
  void pump(double) override {
    std::vector<std::function<void()>> now;
    {
      std::lock_guard lk(m_);
      now.swap(pending_);
    }
    for (auto& f : now) f();
  }

 private:
  void post(std::function<void()> f) {
    std::lock_guard lk(m_);
    pending_.push_back(std::move(f));
  }
  std::string name_;
  bool init_ = false;
  AdId next_ = 0;
  std::mutex m_;
  std::vector<std::function<void()>> pending_;
};

}  // namespace engine::ads
