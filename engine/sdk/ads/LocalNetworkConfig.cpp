/*
 * Builds a network's settings from its JSON entry and adjusts them for a command-line mode.
 * fromJson() starts from the defaults in the struct and replaces the fields that are present,
 * reporting a bad one through JsonFields with its full path. applyMode() then overwrites the
 * script and some timings in place, so it has to run after fromJson(), which returns a fresh
 * object.
 */
#include "engine/sdk/ads/LocalNetworkConfig.h"

#include "engine/io/DataFile.h"

namespace engine::ads {

// These names are also the keys of the "latency" object and the last part of test unit ids, so
// renaming one breaks settings that use it.
const char* formatName(AdFormat f) {
  switch (f) {
    case AdFormat::Banner: return "banner";
    case AdFormat::MediumRectangle: return "rectangle";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::RewardedInterstitial: return "rewardedInterstitial";
    case AdFormat::AppOpen: return "appOpen";
    case AdFormat::Splash: return "splash";
    case AdFormat::OfferWall: return "offerWall";
  }
  return "?";
}

namespace {

// A missing key gives the fallback; 0 and 3600 are both accepted. The range test is negated so
// that NaN, which fails every comparison, is refused too. The read after it relies on f.fail() not
// returning.
double seconds(const JsonFields& f, const nlohmann::json& j, const std::string& at, const char* key, double fallback) {
  const nlohmann::json* v = f.optional(j, key);
  if (!v) return fallback;
  if (!v->is_number() || !(v->get<double>() >= 0 && v->get<double>() <= 3600))
    f.fail(JsonFields::path(at, key), "expected seconds from 0 to 3600, found " + shortJson(*v));
  return v->get<double>();
}

// Only the message falls back on its own: {"code": 7} for noFill gives code 7 with the default
// text "No fill".
AdError errorField(const JsonFields& f, const nlohmann::json& j, const std::string& at, const char* key,
                   AdError fallback) {
  const nlohmann::json* v = f.optional(j, key);
  if (!v) return fallback;
  const std::string w = JsonFields::path(at, key);
  if (!v->is_object()) f.fail(w, "expected {\"code\": whole number, \"message\": text}, found " + shortJson(*v));
  return {f.integer(*v, w, "code"), f.optional(*v, "message") ? f.text(*v, w, "message", true) : fallback.message};
}

}  // namespace

LocalNetworkConfig LocalNetworkConfig::fromJson(const nlohmann::json& j, const std::string& name, const JsonFields& f,
                                                const std::string& at) {
  f.asObject(j, at);
  LocalNetworkConfig c;
  c.name = name;
  if (const nlohmann::json* seed = f.optional(j, "seed")) {
    // The upper bound is the largest 32-bit value, so the conversion below cannot cut the seed
    // short.
    if (!wholeNumberIn(*seed, 0, 0xffffffffLL))
      f.fail(at + ".seed", "expected a whole number from 0 to 4294967295, found " + shortJson(*seed));
    c.seed = seed->get<std::uint32_t>();
  }
  c.initSeconds = seconds(f, j, at, "initSeconds", c.initSeconds);
  c.initFails = f.boolean(j, at, "initFails", c.initFails);
  c.fillRate = f.number(j, at, "fillRate", 0, 1, c.fillRate);
  if (const nlohmann::json* script = f.optional(j, "script")) {
    f.asArray(*script, at + ".script");
    // asChoice() gives an index into this array, so its order must match the list of words below.
    // An empty script leaves the choice to fillRate.
    constexpr Answer answers[] = {Answer::Fill,    Answer::NoFill, Answer::Error,
                                  Answer::Timeout, Answer::Never,  Answer::Late};
    for (std::size_t i = 0; i < script->size(); ++i)
      c.script.push_back(answers[f.asChoice((*script)[i], at + ".script[" + std::to_string(i) + "]",
                                            {"fill", "no-fill", "error", "timeout", "never", "late"})]);
  }
  if (const nlohmann::json* latency = f.optional(j, "latency")) {
    const std::string w = at + ".latency";
    f.asObject(*latency, w);
    // Each key is compared with the known names, so a misspelt kind is reported instead of quietly
    // taking the default latency.
    for (auto& [k, v] : latency->items()) {
      bool known = false;
      for (AdFormat kind : {AdFormat::Banner, AdFormat::MediumRectangle, AdFormat::Interstitial, AdFormat::Rewarded,
                            AdFormat::RewardedInterstitial, AdFormat::AppOpen, AdFormat::Splash, AdFormat::OfferWall})
        if (k == formatName(kind)) {
          c.latency[kind] = seconds(f, *latency, w, k.c_str(), 0);
          known = true;
        }
      if (k == "default") {
        c.defaultLatency = seconds(f, *latency, w, "default", 0);
        known = true;
      }
      if (!known) f.fail(w + "." + k, "unknown ad kind");
      (void)v;
    }
  }
  c.timeoutSeconds = seconds(f, j, at, "timeoutSeconds", c.timeoutSeconds);
  c.lateSeconds = seconds(f, j, at, "lateSeconds", c.lateSeconds);
  c.noFill = errorField(f, j, at, "noFill", c.noFill);
  c.error = errorField(f, j, at, "error", c.error);
  c.timeout = errorField(f, j, at, "timeout", c.timeout);
  c.closeAfterSeconds = seconds(f, j, at, "closeAfterSeconds", c.closeAfterSeconds);
  c.videoSeconds = seconds(f, j, at, "videoSeconds", c.videoSeconds);
  c.appOpenCloseAfter = seconds(f, j, at, "appOpenCloseAfter", c.appOpenCloseAfter);
  c.splashSeconds = seconds(f, j, at, "splashSeconds", c.splashSeconds);
  return c;
}

// Kept by hand beside applyMode(), which does not consult it: a new mode has to be added in both.
const std::vector<std::string>& LocalNetworkConfig::modes() {
  static const std::vector<std::string> m{"file", "always", "no-fill", "slow", "flaky", "never", "late", "off"};
  return m;
}

// Fields a mode does not name keep their values, and an unknown mode returns false with nothing
// changed.
bool LocalNetworkConfig::applyMode(const std::string& mode) {
  if (mode.empty() || mode == "file" || mode == "off") return true;  // "off" swaps in the null network instead
  if (mode == "always") {
    // A script outranks fillRate, so this fills even where the file sets a rate of 0.
    script = {Answer::Fill};
  } else if (mode == "no-fill") {
    script = {Answer::NoFill};
  } else if (mode == "slow") {
    script = {Answer::Fill};
    initSeconds = 2.0;
    // Entries per kind would win over defaultLatency, so they have to go for the 5 seconds to
    // reach every kind. A load held during initialisation begun at 0 is then answered at 2 + 5 =
    // 7.
    latency.clear();
    defaultLatency = 5.0;
  } else if (mode == "flaky") {
    // Every kind of trouble in turn, with a fill in between, so a few retries always get an ad.
    script = {Answer::NoFill,  Answer::Fill, Answer::Error, Answer::Fill,
              Answer::Timeout, Answer::Fill, Answer::Never, Answer::Fill};
    // Shortens the wait for the fifth answer of the cycle, which by default would take 8 seconds.
    timeoutSeconds = 3.0;
  } else if (mode == "never") {
    script = {Answer::Never};
  } else if (mode == "late") {
    // The delay itself stays as configured in lateSeconds, 30 by default.
    script = {Answer::Late};
  } else {
    return false;
  }
  return true;
}

}  // namespace engine::ads
