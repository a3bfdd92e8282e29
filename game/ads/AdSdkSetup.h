// Builds the app's ad networks from the ads settings: our three local networks
// (or the null one for each when ads are off), with a command-line mode laid
// over the file's behaviour. Called once by the app at start-up.
#pragma once
#include <memory>
#include <string>

#include "engine/sdk/ads/AdSdks.h"
#include "game/ads/AdSettings.h"

namespace Tessiro {

// Throws std::invalid_argument for an unknown mode, naming the ones there are.
void checkAdsMode(const std::string& mode);
std::shared_ptr<engine::ads::AdSdks> makeAdSdks(engine::Runtime& rt, const AdConfig& config, const std::string& mode);

}  // namespace Tessiro
