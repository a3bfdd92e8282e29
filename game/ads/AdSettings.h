// The advertising record of assets/ads.json: ad-unit and placement ids per
// phone system, banner positions, the target store, the network sequences,
// the published-test-id switch and how our local networks behave. Loaded
// once at start-up (a bad field stops the game with a message naming it) and
// kept as a Runtime service; the ad manager and the adapters only read it.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/sdk/ads/LocalNetworkConfig.h"

namespace engine {
class Runtime;
}

namespace Tessiro {

enum class ADNetWork { CORVIN = 0, BRISA = 1 };
enum class BannersPosition { Bottom = 0, Top = 1, BottomLeft = 2, BottomRight = 3, TopLeft = 4, TopRight = 5 };
enum class TargetPlatform { GooglePlay = 0, IOS = 1, AMAZON = 2 };

struct AdNetworkSequence {
  std::vector<ADNetWork> adNetworks;
};

// Three units of one format: a high-price floor, a medium floor and an unfloored unit.
struct BrisaAd {
  std::string highECPMFloorID, medECPMFloorID, allECPMFloorID;
};

struct AdSettings {
  std::string brisaAppIDAndroid, brisaAppIDIOS;
  BannersPosition bannerSimplePosition = BannersPosition::Bottom;
  BrisaAd bannerSimpleAndroid, bannerSimpleIOS;
  BannersPosition bannerSimplePosition02 = BannersPosition::Top;
  BrisaAd bannerSimpleAndroid02, bannerSimpleIOS02;
  BannersPosition bannerRectPosition = BannersPosition::BottomLeft;
  BrisaAd bannerRectAndroid, bannerRectIOS;
  BrisaAd appOpenAndroid, appOpenIOS;
  BrisaAd interstitialAndroid, interstitialIOS;
  BrisaAd rewardedInterstitialAndroid, rewardedInterstitialIOS;
  BrisaAd rewardedAndroid, rewardedIOS;
  std::string corvinAppIDAndroid, corvinBannerIDAndroid, corvinInterstitialIDAndroid, corvinRewardVideoIDAndroid;
  std::string corvinAppIDIOS, corvinBannerIDIOS, corvinInterstitialIDIOS, corvinRewardVideoIDIOS;
  TargetPlatform pmTargetPlatform = TargetPlatform::GooglePlay;
  // A third network's credentials: kept in the record, read by no code.
  std::string pmAppIDAndroid, pmSignatureAndroid, pmAppIDIOS, pmSignatureIOS, pmAppIDAmazon, pmSignatureAmazon;
};

// The whole file.
struct AdConfig {
  bool isTestAds = true;
  // Which phone system's ids this build uses: the desktop build stands in for one of them.
  std::string runAs = "Android";
  AdSettings settings;
  std::vector<AdNetworkSequence> interstitialAdSequences{{{ADNetWork::BRISA, ADNetWork::CORVIN}}};
  std::vector<AdNetworkSequence> rewardedAdSequences{{{ADNetWork::BRISA, ADNetWork::CORVIN}}};
  bool auxiliaryEnabled = false;                                    // the auxiliary network's splash ad at start
  std::map<std::string, engine::ads::LocalNetworkConfig> networks;  // "brisa", "corvin", "lumo"

  // Throws game::SettingsError naming the file and the field.
  static AdConfig load(const std::filesystem::path& file);
  static AdConfig fromJson(const nlohmann::json& j, const std::string& where);
  bool android() const { return runAs == "Android"; }
};

// The record the app handed its runtime (built-in defaults if it handed none).
const AdConfig& adConfig(const engine::Runtime& rt);

}  // namespace Tessiro
