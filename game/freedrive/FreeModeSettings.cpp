/*
 * Turns the text of freemode.json into a checked FreeModeSettings. loadFreeModeFile() reads the
 * file under a size limit and hands the text to parseFreeMode(), which goes through the sections
 * in turn and uses Reader for the value shapes that recur. Read, syntax, level and field errors
 * leave as FreeModeFileError, so a caller has one type to catch and gets no half-filled settings.
 */
#include "game/freedrive/FreeModeSettings.h"

#include <cmath>
#include <initializer_list>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/io/DataFile.h"
#include "engine/io/JsonFields.h"
#include "game/state/AssetFolder.h"

namespace game {

namespace {
using json = nlohmann::json;

// Adds this file's value shapes to JsonFields. The methods take the path of the value they check
// and extend it on the way down, so a message can point at one number, such as
// "giftPlaces[2].route[0][1]" for the z of the first route point of the third place.
struct Reader {
  engine::JsonFields f;

  float number(const json& v, const std::string& field, double lo, double hi) const {
    return float(f.asNumber(v, field, lo, hi));
  }
  // A list the game draws three from: it must hold at least three entries.
  const json& drawList(const json& obj, const std::string& key, const std::string& at) const {
    // The 3 must not drop below kDraw in freeModeController.cpp, which indexes the first three
    // entries. The result refers into the parsed document and is good only while that document
    // lives.
    return f.asArray(f.field(obj, at, key, "a list of at least 3"), engine::JsonFields::path(at, key), 3);
  }
  // The lower limit of 1 keeps a drawn reward from being zero or negative.
  std::vector<int32_t> amounts(const json& obj, const std::string& key, const std::string& at) const {
    std::vector<int32_t> out;
    const std::string field = engine::JsonFields::path(at, key);
    const json& v = drawList(obj, key, at);
    for (std::size_t i = 0; i < v.size(); ++i)
      out.push_back(f.asInteger(v[i], field + "[" + std::to_string(i) + "]", 1, 1000000));
    return out;
  }
  glm::vec2 xz(const json& v, const std::string& field) const {
    // fail() ends in the throwing handler set up in parseFreeMode(), so the indexing below is
    // reached with exactly two entries.
    if (!v.is_array() || v.size() != 2) f.fail(field, "expected [x, z], found " + engine::shortJson(v));
    return {number(v[0], field + "[0]", -5000, 5000), number(v[1], field + "[1]", -5000, 5000)};
  }
  glm::vec3 xyz(const json& v, const std::string& field) const {
    if (!v.is_array() || v.size() != 3) f.fail(field, "expected [x, y, z], found " + engine::shortJson(v));
    // Height has its own, narrower range, -100 to 500, while x and z share the limits of xz().
    return {number(v[0], field + "[0]", -5000, 5000), number(v[1], field + "[1]", -100, 500),
            number(v[2], field + "[2]", -5000, 5000)};
  }
  RampDef ramp(const json& v, const std::string& at) const {
    f.asObject(v, at);
    f.onlyKnown(v, at, {"at", "yaw", "length", "width", "height"});
    RampDef r;
    r.at = xz(f.field(v, at, "at", "[x, z]"), at + ".at");
    // The last argument is the struct's own default, which keeps the default sizes in the header
    // alone; "at" has none and is asked for with field().
    r.yawDeg = float(f.number(v, at, "yaw", -360, 360, r.yawDeg));
    r.length = float(f.number(v, at, "length", 2, 100, r.length));
    r.width = float(f.number(v, at, "width", 2, 60, r.width));
    r.height = float(f.number(v, at, "height", 0.2, 30, r.height));
    return r;
  }
  std::vector<RampDef> ramps(const json& obj, const std::string& key, const std::string& at) const {
    std::vector<RampDef> out;
    const json* v = f.optional(obj, key);
    // No key means no ramps, which is a valid map; unlike drawList(), this list is asked for no
    // minimum length.
    if (!v) return out;
    const std::string field = engine::JsonFields::path(at, key);
    f.asArray(*v, field);
    for (std::size_t i = 0; i < v->size(); ++i) out.push_back(ramp((*v)[i], field + "[" + std::to_string(i) + "]"));
    return out;
  }
};
}  // namespace

std::filesystem::path freeModeFilePath() { return assetFolder() / "freemode.json"; }

FreeModeSettings parseFreeMode(const std::string& text, const std::string& fileName) {
  // The handler throws, so the code after a failed check does not run and needs no error paths of
  // its own.
  const Reader r{engine::JsonFields(fileName, [](const std::string& m) { throw FreeModeFileError(m); })};
  const engine::JsonFields& f = r.f;
  json doc;
  try {
    doc = engine::parseDataJson(text, fileName);
  } catch (const engine::DataFileError& e) {
    throw FreeModeFileError(e.what());
  }
  f.asObject(doc, "(top)");
  f.onlyKnown(doc, "", {"note", "countdowns", "rewards", "giftPlaces", "skies", "map"});
  FreeModeSettings s;
  s.source = fileName;

  const json& cd = r.drawList(doc, "countdowns", "");
  for (std::size_t i = 0; i < cd.size(); ++i)
    s.countdowns.push_back(r.number(cd[i], "countdowns[" + std::to_string(i) + "]", 1, 3600));

  const json& rw = f.object(doc, "", "rewards");
  f.onlyKnown(rw, "rewards", {"coins", "stars", "score"});
  s.coins = r.amounts(rw, "coins", "rewards");
  s.stars = r.amounts(rw, "stars", "rewards");
  s.score = r.amounts(rw, "score", "rewards");

  const json& gp = r.drawList(doc, "giftPlaces", "");
  for (std::size_t i = 0; i < gp.size(); ++i) {
    const std::string at = "giftPlaces[" + std::to_string(i) + "]";
    f.asObject(gp[i], at);
    f.onlyKnown(gp[i], at, {"name", "at", "yaw", "route"});
    GiftPlace g;
    // A name only labels the place in logs: one that is not text is left out, as it always was.
    if (const json* name = f.optional(gp[i], "name"); name && name->is_string()) g.name = name->get<std::string>();
    g.position = r.xyz(f.field(gp[i], at, "at", "[x, y, z]"), at + ".at");
    g.yawDeg = float(f.number(gp[i], at, "yaw", -360, 360, g.yawDeg));
    if (const json* route = f.optional(gp[i], "route")) {
      if (!route->is_array()) f.fail(at + ".route", "expected a list of [x, z], found " + engine::shortJson(*route));
      for (std::size_t k = 0; k < route->size(); ++k)
        g.route.push_back(r.xz((*route)[k], at + ".route[" + std::to_string(k) + "]"));
    }
    s.giftPlaces.push_back(g);
  }

  if (const json* sk = f.optional(doc, "skies")) {
    // The key may be left out, but a list that is given needs at least one entry.
    f.asArray(*sk, "skies", 1);
    for (std::size_t i = 0; i < sk->size(); ++i)
      s.skies.push_back(f.asInteger((*sk)[i], "skies[" + std::to_string(i) + "]", 0, 15));
  }

  const json& map = f.object(doc, "", "map");
  f.onlyKnown(map, "map", {"hillRoad", "town", "jumpPark", "arena", "trees"});
  try {
    // parseLevel() takes text, so the nested object is written back to JSON first. The longer name
    // passed with it places a level error inside this file, as "freemode.json: map.hillRoad".
    s.hillRoad = track::parseLevel(f.field(map, "map", "hillRoad", "a level").dump(), fileName + ": map.hillRoad");
  } catch (const track::LevelFileError& e) {
    throw FreeModeFileError(e.what());
  }
  // A level can parse correctly and still be of another mode, so this check comes after parsing.
  if (s.hillRoad.mode != track::Mode::GT) f.fail("map.hillRoad.mode", "expected \"gt\": the map stands on the ground");

  const json& town = f.object(map, "map", "town");
  f.onlyKnown(town, "map.town", {"origin", "columns", "rows", "block", "street"});
  s.town.origin = r.xz(f.field(town, "map.town", "origin", "[x, z]"), "map.town.origin");
  s.town.columns = f.integer(town, "map.town", "columns", 1, 12, s.town.columns);
  s.town.rows = f.integer(town, "map.town", "rows", 1, 12, s.town.rows);
  s.town.block = float(f.number(town, "map.town", "block", 8, 80, s.town.block));
  s.town.street = float(f.number(town, "map.town", "street", 8, 40, s.town.street));

  s.jumpPark = r.ramps(map, "jumpPark", "map");

  const json& arena = f.object(map, "map", "arena");
  f.onlyKnown(arena, "map.arena", {"centre", "radius", "wallHeight", "ramps"});
  s.arena.centre = r.xz(f.field(arena, "map.arena", "centre", "[x, z]"), "map.arena.centre");
  s.arena.radius = float(f.number(arena, "map.arena", "radius", 20, 300, s.arena.radius));
  s.arena.wallHeight = float(f.number(arena, "map.arena", "wallHeight", 0.5, 20, s.arena.wallHeight));
  // Ramp positions here are offsets from the arena's centre, but the shared reader holds them to
  // the same limits as map positions.
  s.arena.ramps = r.ramps(arena, "ramps", "map.arena");
  s.trees = f.integer(map, "map", "trees", 0, 2000, s.trees);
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
    // The full path is added here because the reader was given just the file name; errors from
    // parseFreeMode() carry the name alone.
    throw FreeModeFileError(std::string(e.what()) + " (" + file.string() + ")");
  }
  return parseFreeMode(text, shown);
}

}  // namespace game
