/*
 * Makes one SDK per network name: a null one when the mode is "off", otherwise a local one set up
 * from the configuration, with the mode applied last so that it overrides the file.
 */
#include "game/ads/AdSdkSetup.h"

#include <stdexcept>

#include "engine/sdk/ads/LocalAdNetwork.h"
#include "engine/sdk/ads/NullAdNetwork.h"

namespace Tessiro {

// Tries the mode on a throwaway configuration, so validity is decided by applyMode itself and no
// second list of names has to be kept in step.
void checkAdsMode(const std::string& mode) {
  engine::ads::LocalNetworkConfig probe;
  if (probe.applyMode(mode)) return;
  std::string known;
  for (auto& m : engine::ads::LocalNetworkConfig::modes()) known += (known.empty() ? "" : ", ") + m;
  throw std::invalid_argument("unknown --ads mode \"" + mode + "\" (modes: " + known + ")");
}

std::shared_ptr<engine::ads::AdSdks> makeAdSdks(engine::Runtime& rt, const AdConfig& config, const std::string& mode) {
  auto sdks = std::make_shared<engine::ads::AdSdks>(rt);
  for (const char* name : {"brisa", "corvin", "lumo"}) {
    if (mode == "off") {
      sdks->add(std::make_shared<engine::ads::NullAdNetwork>(name));
      continue;
    }
    auto it = config.networks.find(name);
    // A copy, so applying the mode leaves the loaded configuration unchanged. A network without an
    // entry starts from defaults.
    engine::ads::LocalNetworkConfig c = it != config.networks.end() ? it->second : engine::ads::LocalNetworkConfig{};
    c.name = name;
    checkAdsMode(mode);
    c.applyMode(mode);
    sdks->add(std::make_shared<engine::ads::LocalAdNetwork>(c, sdks->screens(), &rt.mainThread()));
  }
  return sdks;
}

}  // namespace Tessiro
