#include "game/freedrive/FreeModeSettings.h"

#include <cmath>
#include <initializer_list>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/io/DataFile.h"
#include "game/state/AssetFolder.h"

namespace game {

namespace {
using json = nlohmann::json;

struct Reader {
  std::string file;

  [[noreturn]] void fail(const std::string& field, const std::string& what) const {
    throw FreeModeFileError(file + ": " + field + ": " + what);
  }
  // A misspelt key is refused rather than silently left at its default.
  void knownKeys(const json& obj, const std::string& field, std::initializer_list<const char*> keys) const {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool ok = false;
      for (const char* k : keys) ok = ok || it.key() == k;
      if (!ok) fail(field.empty() ? it.key() : field + "." + it.key(), "unknown key");
    }
  }
  const json& need(const json& obj, const std::string& key, const std::string& field) const {
    if (!obj.is_object() || !obj.contains(key)) fail(field, "missing");
    return obj.at(key);
  }
  float number(const json& v, const std::string& field, float lo, float hi) const {
    if (!v.is_number()) fail(field, "expected a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi)
      fail(field, "expected a number from " + std::to_string(int(lo)) + " to " + std::to_string(int(hi)));
    return float(d);
  }
  int32_t integer(const json& v, const std::string& field, int32_t lo, int32_t hi) const {
    if (!v.is_number_integer()) fail(field, "expected a whole number");
    if (!engine::wholeNumberIn(v, lo, hi))
      fail(field, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return v.get<int32_t>();
  }
  // A list the game draws three from: it must hold at least three entries.
  const json& drawList(const json& obj, const std::string& key, const std::string& field) const {
    const json& v = need(obj, key, field);
    if (!v.is_array()) fail(field, "expected a list");
    if (v.size() < 3) fail(field, "holds " + std::to_string(v.size()) + " entries, needs at least 3");
    return v;
  }
  std::vector<int32_t> amounts(const json& obj, const std::string& key, const std::string& field) const {
    std::vector<int32_t> out;
    const json& v = drawList(obj, key, field);
    for (std::size_t i = 0; i < v.size(); ++i)
      out.push_back(integer(v[i], field + "[" + std::to_string(i) + "]", 1, 1000000));
    return out;
  }
  glm::vec2 xz(const json& v, const std::string& field) const {
    if (!v.is_array() || v.size() != 2) fail(field, "expected [x, z]");
    return {number(v[0], field + "[0]", -5000, 5000), number(v[1], field + "[1]", -5000, 5000)};
  }
  glm::vec3 xyz(const json& v, const std::string& field) const {
    if (!v.is_array() || v.size() != 3) fail(field, "expected [x, y, z]");
    return {number(v[0], field + "[0]", -5000, 5000), number(v[1], field + "[1]", -100, 500),
            number(v[2], field + "[2]", -5000, 5000)};
  }
  RampDef ramp(const json& v, const std::string& field) const {
    if (!v.is_object()) fail(field, "expected an object");
    knownKeys(v, field, {"at", "yaw", "length", "width", "height"});
    RampDef r;
    r.at = xz(need(v, "at", field + ".at"), field + ".at");
    if (v.contains("yaw")) r.yawDeg = number(v["yaw"], field + ".yaw", -360, 360);
    if (v.contains("length")) r.length = number(v["length"], field + ".length", 2, 100);
    if (v.contains("width")) r.width = number(v["width"], field + ".width", 2, 60);
    if (v.contains("height")) r.height = number(v["height"], field + ".height", 0.2f, 30);
    return r;
  }
  std::vector<RampDef> ramps(const json& obj, const std::string& key, const std::string& field) const {
    std::vector<RampDef> out;
    if (!obj.contains(key)) return out;
    const json& v = obj.at(key);
    if (!v.is_array()) fail(field, "expected a list");
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(ramp(v[i], field + "[" + std::to_string(i) + "]"));
    return out;
  }
};
}  // namespace

std::filesystem::path freeModeFilePath() { return assetFolder() / "freemode.json"; }

FreeModeSettings parseFreeMode(const std::string& text, const std::string& fileName) {
  Reader r{fileName};
  json doc;
  try {
    doc = engine::parseDataJson(text, fileName);
  } catch (const engine::DataFileError& e) {
    throw FreeModeFileError(e.what());
  }
  if (!doc.is_object()) r.fail("(top)", "expected an object");
  r.knownKeys(doc, "", {"note", "countdowns", "rewards", "giftPlaces", "skies", "map"});
  FreeModeSettings s;
  s.source = fileName;

  const json& cd = r.drawList(doc, "countdowns", "countdowns");
  for (std::size_t i = 0; i < cd.size(); ++i)
    s.countdowns.push_back(r.number(cd[i], "countdowns[" + std::to_string(i) + "]", 1, 3600));

  const json& rw = r.need(doc, "rewards", "rewards");
  if (!rw.is_object()) r.fail("rewards", "expected an object");
  r.knownKeys(rw, "rewards", {"coins", "stars", "score"});
  s.coins = r.amounts(rw, "coins", "rewards.coins");
  s.stars = r.amounts(rw, "stars", "rewards.stars");
  s.score = r.amounts(rw, "score", "rewards.score");

  const json& gp = r.drawList(doc, "giftPlaces", "giftPlaces");
  for (std::size_t i = 0; i < gp.size(); ++i) {
    const std::string f = "giftPlaces[" + std::to_string(i) + "]";
    if (!gp[i].is_object()) r.fail(f, "expected an object");
    r.knownKeys(gp[i], f, {"name", "at", "yaw", "route"});
    GiftPlace g;
    if (gp[i].contains("name") && gp[i]["name"].is_string()) g.name = gp[i]["name"].get<std::string>();
    g.position = r.xyz(r.need(gp[i], "at", f + ".at"), f + ".at");
    if (gp[i].contains("yaw")) g.yawDeg = r.number(gp[i]["yaw"], f + ".yaw", -360, 360);
    if (gp[i].contains("route")) {
      const json& rt = gp[i]["route"];
      if (!rt.is_array()) r.fail(f + ".route", "expected a list of [x, z]");
      for (std::size_t k = 0; k < rt.size(); ++k)
        g.route.push_back(r.xz(rt[k], f + ".route[" + std::to_string(k) + "]"));
    }
    s.giftPlaces.push_back(g);
  }

  if (doc.contains("skies")) {
    const json& sk = doc["skies"];
    if (!sk.is_array() || sk.empty()) r.fail("skies", "expected a list of sky presets");
    for (std::size_t i = 0; i < sk.size(); ++i)
      s.skies.push_back(r.integer(sk[i], "skies[" + std::to_string(i) + "]", 0, 15));
  }

  const json& map = r.need(doc, "map", "map");
  if (!map.is_object()) r.fail("map", "expected an object");
  r.knownKeys(map, "map", {"hillRoad", "town", "jumpPark", "arena", "trees"});
  try {
    s.hillRoad = track::parseLevel(r.need(map, "hillRoad", "map.hillRoad").dump(), fileName + ": map.hillRoad");
  } catch (const track::LevelFileError& e) {
    throw FreeModeFileError(e.what());
  }
  if (s.hillRoad.mode != track::Mode::GT) r.fail("map.hillRoad.mode", "expected \"gt\": the map stands on the ground");

  const json& town = r.need(map, "town", "map.town");
  if (!town.is_object()) r.fail("map.town", "expected an object");
  r.knownKeys(town, "map.town", {"origin", "columns", "rows", "block", "street"});
  s.town.origin = r.xz(r.need(town, "origin", "map.town.origin"), "map.town.origin");
  if (town.contains("columns")) s.town.columns = r.integer(town["columns"], "map.town.columns", 1, 12);
  if (town.contains("rows")) s.town.rows = r.integer(town["rows"], "map.town.rows", 1, 12);
  if (town.contains("block")) s.town.block = r.number(town["block"], "map.town.block", 8, 80);
  if (town.contains("street")) s.town.street = r.number(town["street"], "map.town.street", 8, 40);

  s.jumpPark = r.ramps(map, "jumpPark", "map.jumpPark");

  const json& arena = r.need(map, "arena", "map.arena");
  if (!arena.is_object()) r.fail("map.arena", "expected an object");
  r.knownKeys(arena, "map.arena", {"centre", "radius", "wallHeight", "ramps"});
  s.arena.centre = r.xz(r.need(arena, "centre", "map.arena.centre"), "map.arena.centre");
  if (arena.contains("radius")) s.arena.radius = r.number(arena["radius"], "map.arena.radius", 20, 300);
  if (arena.contains("wallHeight"))
    s.arena.wallHeight = r.number(arena["wallHeight"], "map.arena.wallHeight", 0.5f, 20);
  s.arena.ramps = r.ramps(arena, "ramps", "map.arena.ramps");
  if (map.contains("trees")) s.trees = r.integer(map["trees"], "map.trees", 0, 2000);
  return s;
}

FreeModeSettings loadFreeModeFile(const std::filesystem::path& file) {
  const std::string shown = file.filename().string();
  // The map with its hill road is a few KB; a larger file is not ours.
  constexpr std::size_t kMaxFreeModeBytes = 256 * 1024;
  std::string text;
  try {
    text = engine::readDataFile(file, kMaxFreeModeBytes, shown);
  } catch (const engine::DataFileError& e) {
    throw FreeModeFileError(std::string(e.what()) + " (" + file.string() + ")");
  }
  return parseFreeMode(text, shown);
}

}  // namespace game
