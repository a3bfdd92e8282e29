// The game-services settings (assets/services.json): the leaderboard id and the
// twenty-three achievement ids in the order of UnlockAchievment01..23, their names
// and descriptions, the sign-in patience, and the cross-promotion titles. Read
// once at start-up and kept as a Runtime service; it checks, it does not report.
#pragma once
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/sdk/services/GameServices.h"

namespace engine {
class Runtime;
}

namespace game {

struct PromoTitle {
  std::string title, url, bundleId;
};

struct ServicesSettings {
  static constexpr std::size_t kAchievements = 23;

  std::string leaderboardId, leaderboardTitle;
  std::vector<engine::AchievementInfo> achievements;  // exactly kAchievements, in slot order
  double signInTimeoutSeconds = 20.0;                 // after this much real time without an answer the wait is logged
  std::string player = "Driver";
  std::vector<PromoTitle> crossPromotion;
  std::string source;

  // Throws SettingsError naming the file and the field.
  static ServicesSettings load(const std::filesystem::path& file);
  static ServicesSettings fromJson(const nlohmann::json& j, const std::string& where);
  // The ids and names of ZephSIds, for runs that loaded no file.
  static ServicesSettings defaults();

  std::array<std::string, kAchievements> achievementIds() const;
  engine::GameServicesCatalogue catalogue() const;
};

// The settings the app handed its runtime (the built-in ones if it handed none).
const ServicesSettings& servicesSettings(const engine::Runtime& rt);

}  // namespace game
