/*
 * Turns a settings file into a GameSettings and reports bad data as SettingsError. load() reads
 * the JSON and hands it to fromJson(), which checks the release date and keeps the whole document,
 * so that other subsystems can take their own part through section().
 */
#include "game/state/GameSettings.h"

#include "engine/core/Runtime.h"
#include "engine/io/JsonFields.h"

namespace game {

nlohmann::json readSettingsFile(const std::filesystem::path& file, const std::string& kind) {
  try {
    return engine::parseDataJson(engine::readDataFile(file, kMaxSettingsFileBytes), file.string());
  } catch (const engine::DataFileError& e) {
    throw SettingsError(std::string(e.what()) + " (the " + kind + " settings file)");
  }
}

GameSettings GameSettings::load(const std::filesystem::path& file) {
  return fromJson(readSettingsFile(file, "game"), file.string());
}

GameSettings GameSettings::fromJson(const nlohmann::json& j, const std::string& where) {
  if (!j.is_object()) throw SettingsError(where + ": expected a JSON object at the top");
  GameSettings s;
  // raw and source are filled before the first section() call, which searches the one and puts the
  // other in its error text.
  s.raw = j;
  s.source = where;
  const nlohmann::json& ads = s.section("ads");
  auto rd = ads.find("releaseDate");
  if (rd == ads.end() || !rd->is_object())
    throw SettingsError(where + ": ads.releaseDate: missing (expected {year, month, day})");
  const engine::JsonFields fields(where, [](const std::string& m) { throw SettingsError(m); });
  s.releaseDate = {fields.integer(*rd, "ads.releaseDate", "year"), fields.integer(*rd, "ads.releaseDate", "month"),
                   fields.integer(*rd, "ads.releaseDate", "day")};
  return s;
}

const nlohmann::json& GameSettings::section(const std::string& name) const {
  auto it = raw.find(name);
  if (it == raw.end() || !it->is_object()) throw SettingsError(source + ": section \"" + name + "\" is missing");
  return *it;
}

const GameSettings& settings(const engine::Runtime& rt) {
  if (auto* s = rt.service<GameSettings>()) return *s;
  // raw stays null here, so section() throws for any name on these defaults, while releaseDate
  // reads 1970-1-1.
  static const GameSettings defaults = [] {
    GameSettings d;
    d.source = "(built-in defaults)";
    return d;
  }();
  return defaults;
}

}  // namespace game
