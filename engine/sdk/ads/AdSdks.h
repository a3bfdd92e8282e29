// The ad networks of the running app, by name, and the screens they draw on.
// A Runtime service made once by the app; as a subsystem it pumps every
// network at the start of each frame, so their callbacks reach the
// main-thread queue before it is drained. A Runtime without it has no ads.
#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Subsystem.h"
#include "engine/sdk/ads/AdNetwork.h"
#include "engine/sdk/ads/AdScreens.h"

namespace engine::ads {

class AdSdks : public Subsystem {
 public:
  explicit AdSdks(Runtime& rt) : rt_(rt), screens_(std::make_shared<AdScreens>(rt)) {
    // The networks' threads stop with the Runtime, however long anyone keeps a network.
    teardown_ = rt.atTeardown([this] {
      for (auto& n : networks_) n->stop();
      runtimeGone_ = true;
    });
  }
  ~AdSdks() override {
    if (!runtimeGone_) rt_.cancelTeardown(teardown_);
  }
  AdSdks(const AdSdks&) = delete;
  AdSdks& operator=(const AdSdks&) = delete;
  void add(std::shared_ptr<AdNetwork> network) { networks_.push_back(std::move(network)); }
  // Replaces the network of the same name (tests put a scripted one in).
  void replace(std::shared_ptr<AdNetwork> network) {
    for (auto& n : networks_)
      if (n->name() == network->name()) {
        n = std::move(network);
        return;
      }
    add(std::move(network));
  }
  AdNetwork* network(std::string_view name) const {
    for (auto& n : networks_)
      if (n->name() == name) return n.get();
    return nullptr;
  }
  const std::shared_ptr<AdScreens>& screens() const { return screens_; }
  void pollEvents(Runtime& rt) override {
    for (auto& n : networks_) n->pump(rt.time().unscaledTime);
  }

 private:
  Runtime& rt_;
  std::size_t teardown_ = 0;
  bool runtimeGone_ = false;
  std::shared_ptr<AdScreens> screens_;
  std::vector<std::shared_ptr<AdNetwork>> networks_;
};

}  // namespace engine::ads
