// Shared set-up of the ad layer's tests: local networks with a chosen
// behaviour in place of the file's, a scene with no ad calls of its own, and
// small readers of what is on screen.
#pragma once
#include <chrono>
#include <functional>
#include <memory>

#include "engine/core/Runtime.h"
#include "engine/sdk/ads/AdSdks.h"
#include "engine/sdk/ads/LocalAdNetwork.h"
#include "game/ads/AdManager.h"
#include "game/ads/AdSettings.h"
#include "tests/support/FakeAdNetwork.h"
#include "tests/support/Harness.h"

namespace adkit {

using engine::ads::Answer;
using engine::ads::LocalNetworkConfig;

// Local networks, each tuned by `tune` (it sees the network's name in c.name).
inline std::function<void(app::GameApp&)> local(std::function<void(LocalNetworkConfig&)> tune) {
  return [tune](app::GameApp& a) {
    auto& rt = a.runtime();
    auto* sdks = rt.service<engine::ads::AdSdks>();
    for (const char* name : {"brisa", "corvin"}) {
      LocalNetworkConfig c = Tessiro::adConfig(rt).networks.at(name);
      tune(c);
      sdks->replace(std::make_shared<engine::ads::LocalAdNetwork>(c, sdks->screens(), &rt.mainThread()));
    }
  };
}
inline void answers(LocalNetworkConfig& c, std::vector<Answer> script) { c.script = std::move(script); }

// An empty scene: nothing there calls the ad manager by itself.
inline constexpr const char* kQuietScene = testkit::kQuietScene;

// The manager, made and started, with the date gate open.
inline Tessiro::AdManager& startedManager(testkit::Harness& h) {
  Tessiro::AdManager* ads = Tessiro::AdManager::Instance();
  ads->now = [] { return std::chrono::system_clock::now() + std::chrono::hours(24 * 365 * 50); };
  h.frames(2);
  return *ads;
}

// Steps frames until pred holds (at most maxSeconds); returns the unscaled time it held at, or -1.
inline double runUntil(testkit::Harness& h, const std::function<bool()>& pred, double maxSeconds) {
  const double end = h.rt().time().unscaledTime + maxSeconds;
  while (!pred()) {
    if (h.rt().time().unscaledTime > end) return -1;
    h.rt().tick();
  }
  return h.rt().time().unscaledTime;
}

}  // namespace adkit
