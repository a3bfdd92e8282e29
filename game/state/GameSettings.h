// The designers' tuning file (assets/game_settings.json), read once at start-up
// and kept as a Runtime service. Sections belong to the subsystems that use
// them; each parses its own with clear errors naming the file and field.
#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/io/DataFile.h"

namespace engine {
class Runtime;
}

namespace game {

// A data error that stops start-up: says which file and which field.
struct SettingsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A settings file (game, ads, services) is a page of ids and numbers; a larger one is not ours.
inline constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;

// Reads a settings file as JSON within the data-file bounds; throws SettingsError naming the file
// when it cannot be read, is not a regular file, is too large or too deep, or is not JSON.
nlohmann::json readSettingsFile(const std::filesystem::path& file, const std::string& kind);

struct ReleaseDate {
  int year = 1970, month = 1, day = 1;
};

class GameSettings {
 public:
  // Throws SettingsError naming the file (and the field) when it is missing or malformed.
  static GameSettings load(const std::filesystem::path& file);
  static GameSettings fromJson(const nlohmann::json& j, const std::string& where);

  ReleaseDate releaseDate;
  nlohmann::json raw;  // whole document, for the sections parsed elsewhere
  std::string source;  // file it came from, for error messages

  // Field helpers that throw SettingsError with "file: path: expected ..." messages.
  const nlohmann::json& section(const std::string& name) const;
};

// The settings the app handed its runtime (built-in defaults if it handed none).
const GameSettings& settings(const engine::Runtime& rt);

}  // namespace game
