// How one local ad network behaves: how fast it initialises and answers per ad
// kind, how often it fills, which error codes it gives, and an optional
// scripted list of answers. Read from the ads settings file; a command-line
// mode (always, no-fill, slow, flaky, never, late) can override it for demos
// and tests. Plain data: the network (LocalAdNetwork) acts on it.
#pragma once
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/JsonFields.h"
#include "engine/sdk/ads/AdNetwork.h"

namespace engine::ads {

// One answer to a load.
enum class Answer {
  Fill,     // loads after the kind's latency
  NoFill,   // fails with the no-fill error after the latency
  Error,    // fails with the internal error after the latency
  Timeout,  // fails with the timeout error after timeoutSeconds
  Never,    // never answers
  Late,     // loads, but only after lateSeconds (typically after the player moved on)
};

struct LocalNetworkConfig {
  std::string name;
  std::uint32_t seed = 1;
  double initSeconds = 0.3;
  bool initFails = false;
  double fillRate = 1.0;               // chance of Fill when no script is given
  std::vector<Answer> script;          // answers in turn, cycled; overrides fillRate
  std::map<AdFormat, double> latency;  // seconds per kind; missing kinds take defaultLatency
  double defaultLatency = 1.0;
  double timeoutSeconds = 8.0;
  double lateSeconds = 30.0;
  AdError noFill{3, "No fill"};
  AdError error{0, "Internal error"};
  AdError timeout{2, "Network timeout"};
  // What the presented ads do.
  double closeAfterSeconds = 5.0;  // interstitial: the close button appears after this
  double videoSeconds = 15.0;      // rewarded: length of the video
  double appOpenCloseAfter = 1.0;  // app-open card: its continue button after this
  double splashSeconds = 3.0;      // auxiliary splash: closes itself after this
  double rewardAmount = 1.0;

  double latencyFor(AdFormat f) const {
    auto it = latency.find(f);
    return it == latency.end() ? defaultLatency : it->second;
  }
  // The network's entry at field path `at` of the file `f` reads; a bad field fails through f.
  static LocalNetworkConfig fromJson(const nlohmann::json& j, const std::string& name, const JsonFields& f,
                                     const std::string& at);
  // The command-line modes; false for an unknown one.
  bool applyMode(const std::string& mode);
  static const std::vector<std::string>& modes();
};

}  // namespace engine::ads
