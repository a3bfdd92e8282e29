#include "game/ads/AdSettings.h"

#include <set>

#include "engine/core/Runtime.h"
#include "game/state/GameSettings.h"
#include "game/state/RunningApp.h"

namespace Tessiro {

namespace {

using game::SettingsError;
using nlohmann::json;

std::string str(const json& obj, const char* key, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return "";
  if (!it->is_string()) throw SettingsError(where + "." + key + ": expected text, found " + engine::shortJson(*it));
  return it->get<std::string>();
}

BrisaAd brisaAd(const json& obj, const char* key, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return {};
  std::string w = where + "." + key;
  if (!it->is_object()) throw SettingsError(w + ": expected {highECPMFloorID, medECPMFloorID, allECPMFloorID}");
  for (auto& [k, v] : it->items())
    if (k != "highECPMFloorID" && k != "medECPMFloorID" && k != "allECPMFloorID")
      throw SettingsError(w + "." + k + ": unknown field (expected highECPMFloorID, medECPMFloorID or allECPMFloorID)");
  return {str(*it, "highECPMFloorID", w), str(*it, "medECPMFloorID", w), str(*it, "allECPMFloorID", w)};
}

BannersPosition position(const json& obj, const char* key, BannersPosition fallback, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  static const char* names[6] = {"Bottom", "Top", "BottomLeft", "BottomRight", "TopLeft", "TopRight"};
  // A name, or the position code 1 to 6 the banner controllers use.
  if (it->is_string())
    for (int i = 0; i < 6; ++i)
      if (it->get<std::string>() == names[i]) return BannersPosition(i);
  if (engine::wholeNumberIn(*it, 1, 6)) return BannersPosition(it->get<int>() - 1);
  throw SettingsError(where + "." + key +
                      ": expected a banner position (Bottom, Top, BottomLeft, BottomRight, TopLeft, "
                      "TopRight, or its code 1 to 6), found " +
                      engine::shortJson(*it));
}

std::vector<AdNetworkSequence> sequences(const json& j, const char* key, const std::string& where) {
  auto it = j.find(key);
  std::string w = where + ": " + key;
  if (it == j.end())
    throw SettingsError(w + ": missing (expected a list of network lists, such as [[\"BRISA\", \"CORVIN\"]])");
  // Every caller asks for sequence 0, so an empty list could never show an ad.
  if (!it->is_array() || it->empty())
    throw SettingsError(w + ": expected at least one sequence, such as [[\"BRISA\", \"CORVIN\"]], found " +
                        engine::shortJson(*it));
  std::vector<AdNetworkSequence> out;
  for (std::size_t i = 0; i < it->size(); ++i) {
    const json& s = (*it)[i];
    std::string ws = w + "[" + std::to_string(i) + "]";
    if (!s.is_array() || s.empty())
      throw SettingsError(ws + ": expected a list of one or more networks, found " + engine::shortJson(s));
    AdNetworkSequence seq;
    for (std::size_t k = 0; k < s.size(); ++k) {
      if (s[k] == "BRISA")
        seq.adNetworks.push_back(ADNetWork::BRISA);
      else if (s[k] == "CORVIN")
        seq.adNetworks.push_back(ADNetWork::CORVIN);
      else
        throw SettingsError(ws + "[" + std::to_string(k) + "]: unknown network " + s[k].dump() +
                            " (expected \"BRISA\" or \"CORVIN\")");
    }
    out.push_back(std::move(seq));
  }
  return out;
}

AdSettings record(const json& s, const std::string& w) {
  if (!s.is_object()) throw SettingsError(w + ": expected an object");
  static const std::set<std::string> known{"brisaAppIDAndroid",
                                           "brisaAppIDIOS",
                                           "bannerSimplePosition",
                                           "bannerSimpleAndroid",
                                           "bannerSimpleIOS",
                                           "bannerSimplePosition02",
                                           "bannerSimpleAndroid02",
                                           "bannerSimpleIOS02",
                                           "bannerRectPosition",
                                           "bannerRectAndroid",
                                           "bannerRectIOS",
                                           "appOpenAndroid",
                                           "appOpenIOS",
                                           "interstitialAndroid",
                                           "interstitialIOS",
                                           "rewardedInterstitialAndroid",
                                           "rewardedInterstitialIOS",
                                           "rewardedAndroid",
                                           "rewardedIOS",
                                           "corvinAppIDAndroid",
                                           "corvinBannerIDAndroid",
                                           "corvinInterstitialIDAndroid",
                                           "corvinRewardVideoIDAndroid",
                                           "corvinAppIDIOS",
                                           "corvinBannerIDIOS",
                                           "corvinInterstitialIDIOS",
                                           "corvinRewardVideoIDIOS",
                                           "pmTargetPlatform",
                                           "pmAppIDAndroid",
                                           "pmSignatureAndroid",
                                           "pmAppIDIOS",
                                           "pmSignatureIOS",
                                           "pmAppIDAmazon",
                                           "pmSignatureAmazon"};
  for (auto& [k, v] : s.items())
    if (!known.count(k)) throw SettingsError(w + "." + k + ": unknown field");
  AdSettings r;
  r.brisaAppIDAndroid = str(s, "brisaAppIDAndroid", w);
  r.brisaAppIDIOS = str(s, "brisaAppIDIOS", w);
  r.bannerSimplePosition = position(s, "bannerSimplePosition", r.bannerSimplePosition, w);
  r.bannerSimpleAndroid = brisaAd(s, "bannerSimpleAndroid", w);
  r.bannerSimpleIOS = brisaAd(s, "bannerSimpleIOS", w);
  r.bannerSimplePosition02 = position(s, "bannerSimplePosition02", r.bannerSimplePosition02, w);
  r.bannerSimpleAndroid02 = brisaAd(s, "bannerSimpleAndroid02", w);
  r.bannerSimpleIOS02 = brisaAd(s, "bannerSimpleIOS02", w);
  r.bannerRectPosition = position(s, "bannerRectPosition", r.bannerRectPosition, w);
  r.bannerRectAndroid = brisaAd(s, "bannerRectAndroid", w);
  r.bannerRectIOS = brisaAd(s, "bannerRectIOS", w);
  r.appOpenAndroid = brisaAd(s, "appOpenAndroid", w);
  r.appOpenIOS = brisaAd(s, "appOpenIOS", w);
  r.interstitialAndroid = brisaAd(s, "interstitialAndroid", w);
  r.interstitialIOS = brisaAd(s, "interstitialIOS", w);
  r.rewardedInterstitialAndroid = brisaAd(s, "rewardedInterstitialAndroid", w);
  r.rewardedInterstitialIOS = brisaAd(s, "rewardedInterstitialIOS", w);
  r.rewardedAndroid = brisaAd(s, "rewardedAndroid", w);
  r.rewardedIOS = brisaAd(s, "rewardedIOS", w);
  r.corvinAppIDAndroid = str(s, "corvinAppIDAndroid", w);
  r.corvinBannerIDAndroid = str(s, "corvinBannerIDAndroid", w);
  r.corvinInterstitialIDAndroid = str(s, "corvinInterstitialIDAndroid", w);
  r.corvinRewardVideoIDAndroid = str(s, "corvinRewardVideoIDAndroid", w);
  r.corvinAppIDIOS = str(s, "corvinAppIDIOS", w);
  r.corvinBannerIDIOS = str(s, "corvinBannerIDIOS", w);
  r.corvinInterstitialIDIOS = str(s, "corvinInterstitialIDIOS", w);
  r.corvinRewardVideoIDIOS = str(s, "corvinRewardVideoIDIOS", w);
  if (auto it = s.find("pmTargetPlatform"); it != s.end()) {
    if (*it == "GooglePlay")
      r.pmTargetPlatform = TargetPlatform::GooglePlay;
    else if (*it == "IOS")
      r.pmTargetPlatform = TargetPlatform::IOS;
    else if (*it == "AMAZON")
      r.pmTargetPlatform = TargetPlatform::AMAZON;
    else
      throw SettingsError(w + ".pmTargetPlatform: expected \"GooglePlay\", \"IOS\" or \"AMAZON\", found " +
                          engine::shortJson(*it));
  }
  r.pmAppIDAndroid = str(s, "pmAppIDAndroid", w);
  r.pmSignatureAndroid = str(s, "pmSignatureAndroid", w);
  r.pmAppIDIOS = str(s, "pmAppIDIOS", w);
  r.pmSignatureIOS = str(s, "pmSignatureIOS", w);
  r.pmAppIDAmazon = str(s, "pmAppIDAmazon", w);
  r.pmSignatureAmazon = str(s, "pmSignatureAmazon", w);
  return r;
}

}  // namespace

AdConfig AdConfig::load(const std::filesystem::path& file) {
  return fromJson(game::readSettingsFile(file, "ad"), file.string());
}

AdConfig AdConfig::fromJson(const json& j, const std::string& where) {
  if (!j.is_object()) throw SettingsError(where + ": expected a JSON object at the top");
  AdConfig c;
  if (auto it = j.find("isTestAds"); it != j.end()) {
    if (!it->is_boolean())
      throw SettingsError(where + ": isTestAds: expected true or false, found " + engine::shortJson(*it));
    c.isTestAds = it->get<bool>();
  }
  if (auto it = j.find("runAs"); it != j.end()) {
    if (*it != "Android" && *it != "IOS")
      throw SettingsError(where + ": runAs: expected \"Android\" or \"IOS\", found " + engine::shortJson(*it));
    c.runAs = it->get<std::string>();
  }
  auto s = j.find("settings");
  if (s == j.end()) throw SettingsError(where + ": settings: missing (the ad settings record)");
  c.settings = record(*s, where + ": settings");
  c.interstitialAdSequences = sequences(j, "interstitialAdSequences", where);
  c.rewardedAdSequences = sequences(j, "rewardedAdSequences", where);
  if (auto it = j.find("auxiliary"); it != j.end()) {
    if (!it->is_object() || !it->contains("enabled") || !(*it)["enabled"].is_boolean())
      throw SettingsError(where + ": auxiliary: expected {\"enabled\": true or false}, found " +
                          engine::shortJson(*it));
    c.auxiliaryEnabled = (*it)["enabled"].get<bool>();
  }
  auto nets = j.find("networks");
  if (nets != j.end() && !nets->is_object()) throw SettingsError(where + ": networks: expected an object");
  for (const char* name : {"brisa", "corvin", "lumo"}) {
    json n = nets != j.end() && nets->contains(name) ? (*nets)[name] : json::object();
    try {
      c.networks[name] = engine::ads::LocalNetworkConfig::fromJson(n, name, where + ": networks." + name);
    } catch (const std::runtime_error& e) {
      throw SettingsError(e.what());
    }
  }
  if (nets != j.end())
    for (auto& [k, v] : nets->items())
      if (!c.networks.count(k))
        throw SettingsError(where + ": networks." + k + ": unknown network (expected brisa, corvin or lumo)");
  return c;
}

const AdConfig& adConfig() {
  if (auto* rt = game::runningApp())
    if (auto* c = rt->service<AdConfig>()) return *c;
  static const AdConfig defaults = [] {
    AdConfig d;
    for (const char* name : {"brisa", "corvin", "lumo"}) d.networks[name].name = name;
    return d;
  }();
  return defaults;
}

}  // namespace Tessiro
