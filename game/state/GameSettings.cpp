#include "game/state/GameSettings.h"

#include <limits>

#include "engine/core/Runtime.h"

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

int GameSettings::intField(const nlohmann::json& obj, const std::string& key, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) throw SettingsError(where + "." + key + ": missing (expected a whole number)");
  if (!engine::wholeNumberIn(*it, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
    throw SettingsError(where + "." + key + ": expected a whole number, found " + engine::shortJson(*it));
  return it->get<int>();
}

GameSettings GameSettings::fromJson(const nlohmann::json& j, const std::string& where) {
  if (!j.is_object()) throw SettingsError(where + ": expected a JSON object at the top");
  GameSettings s;
  s.raw = j;
  s.source = where;
  const nlohmann::json& ads = s.section("ads");
  auto rd = ads.find("releaseDate");
  if (rd == ads.end() || !rd->is_object())
    throw SettingsError(where + ": ads.releaseDate: missing (expected {year, month, day})");
  std::string w = where + ": ads.releaseDate";
  s.releaseDate = {intField(*rd, "year", w), intField(*rd, "month", w), intField(*rd, "day", w)};
  return s;
}

const nlohmann::json& GameSettings::section(const std::string& name) const {
  auto it = raw.find(name);
  if (it == raw.end() || !it->is_object()) throw SettingsError(source + ": section \"" + name + "\" is missing");
  return *it;
}

const GameSettings& settings() {
  if (auto* rt = engine::Runtime::current())
    if (auto* s = rt->service<GameSettings>()) return *s;
  static const GameSettings defaults = [] {
    GameSettings d;
    d.source = "(built-in defaults)";
    return d;
  }();
  return defaults;
}

}  // namespace game
