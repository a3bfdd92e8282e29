/*
 * Turns the services JSON into a ServicesSettings value. load reads the file and passes the result
 * to fromJson, which throws at the first fault, so a caller gets either filled settings or an
 * exception. defaults builds the same shape from the ZephSIds constants, and servicesSettings
 * falls back to it when the runtime has no such service.
 */
#include "game/services/ServicesSettings.h"

#include <cmath>
#include <set>

#include "engine/core/Runtime.h"
#include "engine/io/JsonFields.h"
#include "game/services/ZephSIds.h"
#include "game/state/GameSettings.h"

namespace game {

ServicesSettings ServicesSettings::load(const std::filesystem::path& file) {
  return fromJson(readSettingsFile(file, "game-services"), file.string());
}

ServicesSettings ServicesSettings::fromJson(const nlohmann::json& j, const std::string& where) {
  if (!j.is_object()) throw SettingsError(where + ": expected a JSON object at the top");
  // Field faults are thrown as SettingsError too, so callers have one type to catch. The code
  // below relies on f.fail not returning.
  const engine::JsonFields f(where, [](const std::string& m) { throw SettingsError(m); });
  ServicesSettings s;
  s.source = where;
  const nlohmann::json& lb = f.object(j, "", "leaderboard");
  s.leaderboardId = f.text(lb, "leaderboard", "id");
  s.leaderboardTitle = f.text(lb, "leaderboard", "title");

  const nlohmann::json& list = f.array(j, "", "achievements");
  // The count must match exactly because position decides the achievement number: a missing entry
  // would shift each id after it by one.
  if (list.size() != kAchievements)
    f.fail("achievements",
           "expected " + std::to_string(kAchievements) + " entries, found " + std::to_string(list.size()));
  std::set<std::string> seen;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string at = "achievements[" + std::to_string(i) + "]";
    const nlohmann::json& a = list[i];
    const nlohmann::json* description = f.optional(a, "description");
    engine::AchievementInfo info{f.text(a, at, "id"), f.text(a, at, "name"),
                                 description ? f.text(a, at, "description", true) : std::string()};
    // insert reports false when the id is already in the set. If the fifth entry repeats an
    // earlier id, the error names achievements[4].id, counted from zero.
    if (!seen.insert(info.id).second) f.fail(at + ".id", "\"" + info.id + "\" is used twice");
    s.achievements.push_back(std::move(info));
  }

  if (const nlohmann::json* t = f.optional(j, "signInTimeoutSeconds")) {
    // is_number comes first because get<double> on a string would throw the JSON library's own
    // error instead of SettingsError.
    if (!t->is_number() || !std::isfinite(t->get<double>()) || t->get<double>() <= 0)
      f.fail("signInTimeoutSeconds", "expected a positive number of seconds, found " + engine::shortJson(*t));
    s.signInTimeoutSeconds = t->get<double>();
  }
  // When an optional field is absent, the struct's own initial value stays, such as "Driver" here.
  if (f.optional(j, "player")) s.player = f.text(j, "", "player");
  if (f.optional(j, "crossPromotion")) {
    const nlohmann::json& p = f.array(j, "", "crossPromotion");
    for (std::size_t i = 0; i < p.size(); ++i) {
      const std::string at = "crossPromotion[" + std::to_string(i) + "]";
      const nlohmann::json* bundle = f.optional(p[i], "bundleId");
      s.crossPromotion.push_back({f.text(p[i], at, "title"), f.text(p[i], at, "url"),
                                  bundle ? f.text(p[i], at, "bundleId", true) : std::string()});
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
  // Both bounds count: a short list leaves the remaining ids empty, which ZephManager::unlock logs
  // instead of reporting, and surplus entries are ignored.
  for (std::size_t i = 0; i < kAchievements && i < achievements.size(); ++i) ids[i] = achievements[i].id;
  return ids;
}

engine::GameServicesCatalogue ServicesSettings::catalogue() const {
  return {leaderboardId, leaderboardTitle, achievements};
}

const ServicesSettings& servicesSettings(const engine::Runtime& rt) {
  if (auto* s = rt.service<ServicesSettings>()) return *s;
  // Built at the first call that finds no service and kept until the program ends, so the returned
  // reference stays valid.
  static const ServicesSettings builtIn = ServicesSettings::defaults();
  return builtIn;
}

}  // namespace game
