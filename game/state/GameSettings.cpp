#include "game/state/GameSettings.h"

#include <fstream>

#include "engine/core/Runtime.h"

namespace game {

nlohmann::json readSettingsFile(const std::filesystem::path& file, const std::string& kind) {
  std::ifstream in(file);
  if (!in) throw SettingsError(file.string() + ": cannot open the " + kind + " settings file");
  nlohmann::json j;
  try {
    in >> j;
  } catch (const nlohmann::json::parse_error& e) {
    throw SettingsError(file.string() + ": not valid JSON: " + e.what());
  }
  return j;
}

GameSettings GameSettings::load(const std::filesystem::path& file) {
  return fromJson(readSettingsFile(file, "game"), file.string());
}

int GameSettings::intField(const nlohmann::json& obj, const std::string& key, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) throw SettingsError(where + "." + key + ": missing (expected a whole number)");
  if (!it->is_number_integer())
    throw SettingsError(where + "." + key + ": expected a whole number, found " + it->dump());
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
