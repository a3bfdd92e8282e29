#include "engine/sdk/ads/LocalNetworkConfig.h"

namespace engine::ads {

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

double seconds(const nlohmann::json& j, const char* key, double fallback, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 3600)
    throw std::runtime_error(where + "." + key + ": expected seconds from 0 to 3600, found " + it->dump());
  return it->get<double>();
}

AdError errorField(const nlohmann::json& j, const char* key, AdError fallback, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_object() || !it->contains("code") || !(*it)["code"].is_number_integer() ||
      (it->contains("message") && !(*it)["message"].is_string()))
    throw std::runtime_error(where + "." + key + ": expected {\"code\": whole number, \"message\": text}, found " +
                             it->dump());
  return {(*it)["code"].get<int>(), it->value("message", fallback.message)};
}

}  // namespace

Answer answerFromName(const std::string& n, const std::string& where) {
  static const std::map<std::string, Answer> names{{"fill", Answer::Fill},   {"no-fill", Answer::NoFill},
                                                   {"error", Answer::Error}, {"timeout", Answer::Timeout},
                                                   {"never", Answer::Never}, {"late", Answer::Late}};
  auto it = names.find(n);
  if (it == names.end())
    throw std::runtime_error(where + ": unknown answer \"" + n +
                             "\" (expected fill, no-fill, error, timeout, never or late)");
  return it->second;
}

LocalNetworkConfig LocalNetworkConfig::fromJson(const nlohmann::json& j, const std::string& name,
                                                const std::string& where) {
  if (!j.is_object()) throw std::runtime_error(where + ": expected an object");
  LocalNetworkConfig c;
  c.name = name;
  if (auto it = j.find("seed"); it != j.end()) {
    if (!it->is_number_unsigned())
      throw std::runtime_error(where + ".seed: expected a whole number of 0 or more, found " + it->dump());
    c.seed = it->get<std::uint32_t>();
  }
  c.initSeconds = seconds(j, "initSeconds", c.initSeconds, where);
  if (auto it = j.find("initFails"); it != j.end()) {
    if (!it->is_boolean()) throw std::runtime_error(where + ".initFails: expected true or false, found " + it->dump());
    c.initFails = it->get<bool>();
  }
  if (auto it = j.find("fillRate"); it != j.end()) {
    if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 1)
      throw std::runtime_error(where + ".fillRate: expected a number from 0 to 1, found " + it->dump());
    c.fillRate = it->get<double>();
  }
  if (auto it = j.find("script"); it != j.end()) {
    if (!it->is_array()) throw std::runtime_error(where + ".script: expected a list of answers, found " + it->dump());
    for (std::size_t i = 0; i < it->size(); ++i) {
      std::string w = where + ".script[" + std::to_string(i) + "]";
      if (!(*it)[i].is_string()) throw std::runtime_error(w + ": expected text, found " + (*it)[i].dump());
      c.script.push_back(answerFromName((*it)[i].get<std::string>(), w));
    }
  }
  if (auto it = j.find("latency"); it != j.end()) {
    if (!it->is_object()) throw std::runtime_error(where + ".latency: expected an object of seconds per ad kind");
    for (auto& [k, v] : it->items()) {
      bool known = false;
      for (AdFormat f : {AdFormat::Banner, AdFormat::MediumRectangle, AdFormat::Interstitial, AdFormat::Rewarded,
                         AdFormat::RewardedInterstitial, AdFormat::AppOpen, AdFormat::Splash, AdFormat::OfferWall})
        if (k == formatName(f)) {
          c.latency[f] = seconds(*it, k.c_str(), 0, where + ".latency");
          known = true;
        }
      if (k == "default") {
        c.defaultLatency = seconds(*it, "default", 0, where + ".latency");
        known = true;
      }
      if (!known) throw std::runtime_error(where + ".latency." + k + ": unknown ad kind");
      (void)v;
    }
  }
  c.timeoutSeconds = seconds(j, "timeoutSeconds", c.timeoutSeconds, where);
  c.lateSeconds = seconds(j, "lateSeconds", c.lateSeconds, where);
  c.noFill = errorField(j, "noFill", c.noFill, where);
  c.error = errorField(j, "error", c.error, where);
  c.timeout = errorField(j, "timeout", c.timeout, where);
  c.closeAfterSeconds = seconds(j, "closeAfterSeconds", c.closeAfterSeconds, where);
  c.videoSeconds = seconds(j, "videoSeconds", c.videoSeconds, where);
  c.appOpenCloseAfter = seconds(j, "appOpenCloseAfter", c.appOpenCloseAfter, where);
  c.splashSeconds = seconds(j, "splashSeconds", c.splashSeconds, where);
  return c;
}

const std::vector<std::string>& LocalNetworkConfig::modes() {
  static const std::vector<std::string> m{"file", "always", "no-fill", "slow", "flaky", "never", "late", "off"};
  return m;
}

bool LocalNetworkConfig::applyMode(const std::string& mode) {
  if (mode.empty() || mode == "file" || mode == "off") return true;  // "off" swaps in the null network instead
  if (mode == "always") {
    script = {Answer::Fill};
  } else if (mode == "no-fill") {
    script = {Answer::NoFill};
  } else if (mode == "slow") {
    script = {Answer::Fill};
    initSeconds = 2.0;
    latency.clear();
    defaultLatency = 5.0;
  } else if (mode == "flaky") {
    // Every kind of trouble in turn, with a fill in between, so a few retries always get an ad.
    script = {Answer::NoFill,  Answer::Fill, Answer::Error, Answer::Fill,
              Answer::Timeout, Answer::Fill, Answer::Never, Answer::Fill};
    timeoutSeconds = 3.0;
  } else if (mode == "never") {
    script = {Answer::Never};
  } else if (mode == "late") {
    script = {Answer::Late};
  } else {
    return false;
  }
  return true;
}

}  // namespace engine::ads
