#include "game/services/ServicesSettings.h"

#include <cmath>
#include <set>

#include "engine/core/Runtime.h"
#include "game/services/ZephSIds.h"
#include "game/state/GameSettings.h"
#include "game/state/RunningApp.h"

namespace game {
namespace {

std::string textField(const nlohmann::json& obj, const std::string& key, const std::string& where,
                      bool required = true) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (!required) return {};
    throw SettingsError(where + "." + key + ": missing (expected text)");
  }
  if (!it->is_string()) throw SettingsError(where + "." + key + ": expected text, found " + engine::shortJson(*it));
  std::string s = it->get<std::string>();
  if (required && s.empty()) throw SettingsError(where + "." + key + ": must not be empty");
  return s;
}

}  // namespace

ServicesSettings ServicesSettings::load(const std::filesystem::path& file) {
  return fromJson(readSettingsFile(file, "game-services"), file.string());
}

ServicesSettings ServicesSettings::fromJson(const nlohmann::json& j, const std::string& where) {
  if (!j.is_object()) throw SettingsError(where + ": expected a JSON object at the top");
  ServicesSettings s;
  s.source = where;
  auto lb = j.find("leaderboard");
  if (lb == j.end() || !lb->is_object()) throw SettingsError(where + ": leaderboard: missing (expected {id, title})");
  s.leaderboardId = textField(*lb, "id", where + ": leaderboard");
  s.leaderboardTitle = textField(*lb, "title", where + ": leaderboard");

  auto list = j.find("achievements");
  if (list == j.end() || !list->is_array())
    throw SettingsError(where + ": achievements: missing (expected a list of " + std::to_string(kAchievements) +
                        " {id, name, description})");
  if (list->size() != kAchievements)
    throw SettingsError(where + ": achievements: expected " + std::to_string(kAchievements) + " entries, found " +
                        std::to_string(list->size()));
  std::set<std::string> seen;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const std::string w = where + ": achievements[" + std::to_string(i) + "]";
    const nlohmann::json& a = (*list)[i];
    if (!a.is_object()) throw SettingsError(w + ": expected {id, name, description}, found " + engine::shortJson(a));
    engine::AchievementInfo info{textField(a, "id", w), textField(a, "name", w), textField(a, "description", w, false)};
    if (!seen.insert(info.id).second) throw SettingsError(w + ".id: \"" + info.id + "\" is used twice");
    s.achievements.push_back(std::move(info));
  }

  if (auto t = j.find("signInTimeoutSeconds"); t != j.end()) {
    if (!t->is_number() || !std::isfinite(t->get<double>()) || t->get<double>() <= 0)
      throw SettingsError(where + ": signInTimeoutSeconds: expected a positive number of seconds, found " +
                          engine::shortJson(*t));
    s.signInTimeoutSeconds = t->get<double>();
  }
  if (j.contains("player")) s.player = textField(j, "player", where);
  if (auto p = j.find("crossPromotion"); p != j.end()) {
    if (!p->is_array()) throw SettingsError(where + ": crossPromotion: expected a list of {title, url, bundleId}");
    for (std::size_t i = 0; i < p->size(); ++i) {
      const std::string w = where + ": crossPromotion[" + std::to_string(i) + "]";
      const nlohmann::json& e = (*p)[i];
      if (!e.is_object()) throw SettingsError(w + ": expected {title, url, bundleId}, found " + engine::shortJson(e));
      s.crossPromotion.push_back(
          {textField(e, "title", w), textField(e, "url", w), textField(e, "bundleId", w, false)});
    }
  }
  return s;
}

ServicesSettings ServicesSettings::defaults() {
  ServicesSettings s;
  s.source = "(built-in defaults)";
  s.leaderboardId = std::string(ZephSIds::leaderboard_best_stunts_score);
  s.leaderboardTitle = "Best Stunts Score";
  for (std::size_t i = 0; i < kAchievements; ++i) {
    const std::string id(ZephSIds::achievements[i]);
    s.achievements.push_back({id, "Achievement " + std::to_string(i + 1), ""});
  }
  return s;
}

std::array<std::string, ServicesSettings::kAchievements> ServicesSettings::achievementIds() const {
  std::array<std::string, kAchievements> ids;
  for (std::size_t i = 0; i < kAchievements && i < achievements.size(); ++i) ids[i] = achievements[i].id;
  return ids;
}

engine::GameServicesCatalogue ServicesSettings::catalogue() const {
  return {leaderboardId, leaderboardTitle, achievements};
}

const ServicesSettings& servicesSettings() {
  if (auto* rt = runningApp())
    if (auto* s = rt->service<ServicesSettings>()) return *s;
  static const ServicesSettings builtIn = ServicesSettings::defaults();
  return builtIn;
}

}  // namespace game
