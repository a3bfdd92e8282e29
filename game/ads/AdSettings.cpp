/*
 * Turns the ads JSON into an AdConfig and refuses anything it does not understand. load reads the
 * file and passes it to fromJson, which uses the helpers above it for the settings record and the
 * network sequences. Optional fields that are absent get a default or an empty value, while wrong
 * types and unknown names stop the load with a SettingsError carrying the field's path. adConfig
 * then gives the rest of the game the installed configuration, or built-in defaults when none is
 * installed.
 */
#include "game/ads/AdSettings.h"

#include <set>

#include "engine/core/Runtime.h"
#include "engine/io/JsonFields.h"
#include "game/state/GameSettings.h"

namespace Tessiro {

namespace {

using engine::JsonFields;
using game::SettingsError;
using nlohmann::json;

// A missing key gives an empty string rather than an error, so an ID left out of the file is only
// noticeable as an empty value.
std::string str(const JsonFields& f, const json& obj, const char* key, const std::string& at) {
  return f.optional(obj, key) ? f.text(obj, at, key, true) : std::string();
}

// Reads one group of three floor IDs. A missing group, or a missing ID within it, comes back
// empty; a value that is not an object, or has a key outside these three, is an error.
BrisaAd brisaAd(const JsonFields& f, const json& obj, const char* key, const std::string& at) {
  const json* v = f.optional(obj, key);
  if (!v) return {};
  const std::string w = JsonFields::path(at, key);
  if (!v->is_object())
    f.fail(w, "expected {highECPMFloorID, medECPMFloorID, allECPMFloorID}, found " + engine::shortJson(*v));
  f.onlyKnown(*v, w, {"highECPMFloorID", "medECPMFloorID", "allECPMFloorID"});
  return {str(f, *v, "highECPMFloorID", w), str(f, *v, "medECPMFloorID", w), str(f, *v, "allECPMFloorID", w)};
}

// Accepts a position as a name or a code: "TopLeft" and 5 both give enum value 4, which
// AdManager::positionCode turns back into 5. A missing key keeps the fallback.
BannersPosition position(const JsonFields& f, const json& obj, const char* key, BannersPosition fallback,
                         const std::string& at) {
  const json* v = f.optional(obj, key);
  if (!v) return fallback;
  // The index in this table is the enum value, so the order must match BannersPosition, and the
  // code is always the index plus one.
  static const char* names[6] = {"Bottom", "Top", "BottomLeft", "BottomRight", "TopLeft", "TopRight"};
  // A name, or the position code 1 to 6 the banner controllers use.
  if (v->is_string())
    for (int i = 0; i < 6; ++i)
      if (v->get<std::string>() == names[i]) return BannersPosition(i);
  // An unknown name also reaches this test, fails it as it is no number, and ends in the error
  // below, as do 0 and 7.
  if (engine::wholeNumberIn(*v, 1, 6)) return BannersPosition(v->get<int>() - 1);
  // fail has to throw: no value is returned after it.
  f.fail(JsonFields::path(at, key),
         "expected a banner position (Bottom, Top, BottomLeft, BottomRight, TopLeft, TopRight, or its code 1 to 6), "
         "found " +
             engine::shortJson(*v));
}

// Reads a list of lists. The inner order is kept as the order in which networks are tried, and a
// network named twice is kept twice. The key itself is required.
std::vector<AdNetworkSequence> sequences(const JsonFields& f, const json& j, const char* key) {
  const json& list = f.field(j, "", key, "a list of network lists, such as [[\"BRISA\", \"CORVIN\"]]");
  // Every caller asks for sequence 0, so an empty list could never show an ad.
  if (!list.is_array() || list.empty())
    f.fail(key, "expected at least one sequence, such as [[\"BRISA\", \"CORVIN\"]], found " + engine::shortJson(list));
  std::vector<AdNetworkSequence> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& s = list[i];
    // Names the exact entry in errors: a bad second network in the first rewarded sequence is
    // reported at rewardedAdSequences[0][1].
    const std::string ws = std::string(key) + "[" + std::to_string(i) + "]";
    if (!s.is_array() || s.empty())
      f.fail(ws, "expected a list of one or more networks, found " + engine::shortJson(s));
    AdNetworkSequence seq;
    for (std::size_t k = 0; k < s.size(); ++k) {
      // Comparing a JSON value with a string is simply false for numbers or null, so entries of
      // the wrong type land in the same error as unknown names.
      if (s[k] == "BRISA")
        seq.adNetworks.push_back(ADNetWork::BRISA);
      else if (s[k] == "CORVIN")
        seq.adNetworks.push_back(ADNetWork::CORVIN);
      else
        f.fail(ws + "[" + std::to_string(k) + "]",
               "unknown network " + engine::shortJson(s[k]) + " (expected \"BRISA\" or \"CORVIN\")");
    }
    out.push_back(std::move(seq));
  }
  return out;
}

// Reads the whole settings record. A new field has to be added both to the known set and to the
// reads below: without the first the file is refused, without the second the value is silently
// dropped.
AdSettings record(const JsonFields& f, const json& s, const std::string& w) {
  f.asObject(s, w);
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
  // Checked before anything is read. Since the fields are optional, a misspelt key would otherwise
  // just look like a missing one.
  for (auto& [k, v] : s.items())
    if (!known.count(k)) f.fail(JsonFields::path(w, k), "unknown field");
  AdSettings r;
  r.brisaAppIDAndroid = str(f, s, "brisaAppIDAndroid", w);
  r.brisaAppIDIOS = str(f, s, "brisaAppIDIOS", w);
  // The record's own default is passed as the fallback, so an absent position leaves it unchanged.
  // The other two positions work the same way.
  r.bannerSimplePosition = position(f, s, "bannerSimplePosition", r.bannerSimplePosition, w);
  r.bannerSimpleAndroid = brisaAd(f, s, "bannerSimpleAndroid", w);
  r.bannerSimpleIOS = brisaAd(f, s, "bannerSimpleIOS", w);
  r.bannerSimplePosition02 = position(f, s, "bannerSimplePosition02", r.bannerSimplePosition02, w);
  r.bannerSimpleAndroid02 = brisaAd(f, s, "bannerSimpleAndroid02", w);
  r.bannerSimpleIOS02 = brisaAd(f, s, "bannerSimpleIOS02", w);
  r.bannerRectPosition = position(f, s, "bannerRectPosition", r.bannerRectPosition, w);
  r.bannerRectAndroid = brisaAd(f, s, "bannerRectAndroid", w);
  r.bannerRectIOS = brisaAd(f, s, "bannerRectIOS", w);
  r.appOpenAndroid = brisaAd(f, s, "appOpenAndroid", w);
  r.appOpenIOS = brisaAd(f, s, "appOpenIOS", w);
  r.interstitialAndroid = brisaAd(f, s, "interstitialAndroid", w);
  r.interstitialIOS = brisaAd(f, s, "interstitialIOS", w);
  r.rewardedInterstitialAndroid = brisaAd(f, s, "rewardedInterstitialAndroid", w);
  r.rewardedInterstitialIOS = brisaAd(f, s, "rewardedInterstitialIOS", w);
  r.rewardedAndroid = brisaAd(f, s, "rewardedAndroid", w);
  r.rewardedIOS = brisaAd(f, s, "rewardedIOS", w);
  r.corvinAppIDAndroid = str(f, s, "corvinAppIDAndroid", w);
  r.corvinBannerIDAndroid = str(f, s, "corvinBannerIDAndroid", w);
  r.corvinInterstitialIDAndroid = str(f, s, "corvinInterstitialIDAndroid", w);
  r.corvinRewardVideoIDAndroid = str(f, s, "corvinRewardVideoIDAndroid", w);
  r.corvinAppIDIOS = str(f, s, "corvinAppIDIOS", w);
  r.corvinBannerIDIOS = str(f, s, "corvinBannerIDIOS", w);
  r.corvinInterstitialIDIOS = str(f, s, "corvinInterstitialIDIOS", w);
  r.corvinRewardVideoIDIOS = str(f, s, "corvinRewardVideoIDIOS", w);
  if (const json* t = f.optional(s, "pmTargetPlatform")) {
    constexpr TargetPlatform platforms[] = {TargetPlatform::GooglePlay, TargetPlatform::IOS, TargetPlatform::AMAZON};
    // The answer of asChoice is used as an index, so the names here must stay in the order of the
    // platforms array: "AMAZON" is index 2 in both.
    r.pmTargetPlatform = platforms[f.asChoice(*t, w + ".pmTargetPlatform", {"GooglePlay", "IOS", "AMAZON"})];
  }
  r.pmAppIDAndroid = str(f, s, "pmAppIDAndroid", w);
  r.pmSignatureAndroid = str(f, s, "pmSignatureAndroid", w);
  r.pmAppIDIOS = str(f, s, "pmAppIDIOS", w);
  r.pmSignatureIOS = str(f, s, "pmSignatureIOS", w);
  r.pmAppIDAmazon = str(f, s, "pmAppIDAmazon", w);
  r.pmSignatureAmazon = str(f, s, "pmSignatureAmazon", w);
  return r;
}

}  // namespace

AdConfig AdConfig::load(const std::filesystem::path& file) {
  return fromJson(game::readSettingsFile(file, "ad"), file.string());
}

// Builds the configuration from parsed JSON. The where text goes to the field reader for its
// messages; load passes the file path.
AdConfig AdConfig::fromJson(const json& j, const std::string& where) {
  // Supplies the throw behind every f.fail, which is why code after a fail call can rely on the
  // check having passed.
  const JsonFields f(where, [](const std::string& m) { throw SettingsError(m); });
  if (!j.is_object()) f.fail("", "expected a JSON object at the top");
  AdConfig c;
  c.isTestAds = f.boolean(j, "", "isTestAds", c.isTestAds);
  // Without this key the default runAs stays. A given value is stored as the matching string from
  // the array, whose order must follow the choice list.
  if (const json* r = f.optional(j, "runAs")) {
    const char* platforms[] = {"Android", "IOS"};
    c.runAs = platforms[f.asChoice(*r, "runAs", {"Android", "IOS"})];
  }
  c.settings = record(f, f.field(j, "", "settings", "the ad settings record"), "settings");
  c.interstitialAdSequences = sequences(f, j, "interstitialAdSequences");
  c.rewardedAdSequences = sequences(f, j, "rewardedAdSequences");
  if (const json* aux = f.optional(j, "auxiliary")) {
    // The order of the tests matters: contains must succeed before the lookup, because reading a
    // missing key from a const JSON object is undefined. An empty {} is therefore an error, while
    // leaving auxiliary out keeps the default.
    if (!aux->is_object() || !aux->contains("enabled") || !(*aux)["enabled"].is_boolean())
      f.fail("auxiliary", "expected {\"enabled\": true or false}, found " + engine::shortJson(*aux));
    c.auxiliaryEnabled = (*aux)["enabled"].get<bool>();
  }
  const json* nets = f.optional(j, "networks");
  if (nets) f.asObject(*nets, "networks");
  // Each of the three names gets an entry even if the file has no networks section: a missing one
  // is parsed from an empty object. Lookups by these names in a loaded configuration therefore
  // succeed.
  for (const char* name : {"brisa", "corvin", "lumo"}) {
    const json n = nets && nets->contains(name) ? (*nets)[name] : json::object();
    c.networks[name] = engine::ads::LocalNetworkConfig::fromJson(n, name, f, std::string("networks.") + name);
  }
  // Catches misspelt network names, which the loop above would pass over as missing.
  if (nets) f.onlyKnown(*nets, "networks", {"brisa", "corvin", "lumo"});
  return c;
}

// Returns a reference either to the installed service or to one shared default object, built on
// first use. The defaults do not pass through fromJson, so the network names are filled in by hand
// here.
const AdConfig& adConfig(const engine::Runtime& rt) {
  if (auto* c = rt.service<AdConfig>()) return *c;
  static const AdConfig defaults = [] {
    AdConfig d;
    for (const char* name : {"brisa", "corvin", "lumo"}) d.networks[name].name = name;
    return d;
  }();
  return defaults;
}

}  // namespace Tessiro
