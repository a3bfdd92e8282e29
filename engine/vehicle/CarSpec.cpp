#include "engine/vehicle/CarSpec.h"
#include "engine/io/HexColour.h"

#include <nlohmann/json.hpp>

#include "engine/io/DataFile.h"

namespace engine {
namespace {
using nlohmann::json;

constexpr const char* kBodyStyleNames[] = {"coupe",  "van",   "sports", "hatch", "buggy",
                                           "muscle", "rally", "pickup", "wedge", "micro"};

struct Reader {
  const std::string& file;
  std::string where;

  [[noreturn]] void fail(const std::string& field, const std::string& expected) const {
    throw CarDataError(file + ": " + where + (field.empty() ? "" : "." + field) + ": expected " + expected);
  }
  const json& need(const json& o, const std::string& field) const {
    if (!o.contains(field)) fail(field, "a value (missing)");
    return o.at(field);
  }
  float number(const json& o, const std::string& field, float lo, float hi) const {
    const json& v = need(o, field);
    if (!v.is_number()) fail(field, "a number");
    float f = v.get<float>();
    if (f < lo || f > hi) fail(field, "a number in " + std::to_string(lo) + ".." + std::to_string(hi));
    return f;
  }
  float optNumber(const json& o, const std::string& field, float fallback, float lo, float hi) const {
    return o.contains(field) ? number(o, field, lo, hi) : fallback;
  }
  glm::vec3 vec3(const json& v, const std::string& field) const {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
      fail(field, "an array of three numbers");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  }
  glm::vec3 colour(const json& o, const std::string& field) const {
    const json& v = need(o, field);
    if (v.is_string())
      if (auto c = parseHexRgb(v.get<std::string>())) return *c;
    fail(field, "a colour \"#rrggbb\"");
  }
};

CarBodyStyle bodyStyle(const json& c, const Reader& r) {
  if (!c.contains("body")) return CarBodyStyle::Coupe;
  const json& v = c.at("body");
  if (v.is_string())
    if (auto s = carBodyStyleFromName(v.get<std::string>())) return *s;
  std::string names;
  for (const char* n : kBodyStyleNames) names += (names.empty() ? "" : ", ") + std::string(n);
  r.fail("body", "one of " + names);
}

CarSpec readCar(const json& c, const Reader& r) {
  if (!c.is_object()) r.fail("", "an object");
  CarSpec s;
  const json& name = r.need(c, "name");
  if (!name.is_string() || name.get<std::string>().empty()) r.fail("name", "a non-empty string");
  s.name = name.get<std::string>();
  s.bodySize = r.vec3(r.need(c, "bodySize"), "bodySize");
  if (glm::any(glm::lessThanEqual(s.bodySize, glm::vec3(0.0f)))) r.fail("bodySize", "three sizes > 0");
  s.mass = r.number(c, "mass", 100.0f, 10000.0f);
  // The car model reads it for the car's character: a car file must say where its weight sits.
  s.centerOfMassHeight = r.number(c, "centerOfMassHeight", -5.0f, 5.0f);
  s.airLevelling = r.optNumber(c, "airLevelling", 4.0f, 0.0f, 20.0f);
  s.setup.wheelRadius = r.number(c, "wheelRadius", 0.1f, 2.0f);
  s.setup.wheelWidth = r.optNumber(c, "wheelWidth", 0.26f, 0.05f, 2.0f);
  const json& wheels = r.need(c, "wheels");
  if (!wheels.is_array() || wheels.size() < 3) r.fail("wheels", "an array of at least three [x, y, z] positions");
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    glm::vec3 p = r.vec3(wheels[i], "wheels[" + std::to_string(i) + "]");
    s.setup.wheels.push_back({p, p.z > 0.0f});
  }
  const json& sus = r.need(c, "suspension");
  if (!sus.is_object()) r.fail("suspension", "an object");
  Reader sr{r.file, r.where + ".suspension"};
  s.setup.suspensionRestLength = sr.number(sus, "restLength", 0.05f, 2.0f);
  s.setup.suspensionTravel = sr.number(sus, "travel", 0.02f, 1.0f);
  s.setup.suspensionStiffness = sr.number(sus, "stiffness", 5.0f, 200.0f);
  s.setup.dampingCompression = sr.number(sus, "compression", 0.05f, 2.0f);
  s.setup.dampingRelaxation = sr.number(sus, "relaxation", 0.05f, 2.0f);
  s.setup.grip = r.number(c, "grip", 0.3f, 10.0f);
  s.setup.rollInfluence = r.optNumber(c, "rollInfluence", 0.08f, 0.0f, 1.0f);
  const json& paint = r.need(c, "paintMaterialIndex");
  // An index into the body's material list, which is made this long: bounded before it sizes it.
  if (!wholeNumberIn(paint, 0, kMaxPaintMaterialIndex))
    r.fail("paintMaterialIndex", "a whole number from 0 to " + std::to_string(kMaxPaintMaterialIndex));
  s.paintMaterialIndex = paint.get<int>();
  s.chaseDistance = r.number(c, "chaseDistance", 2.0f, 30.0f);
  s.colour = r.colour(c, "colour");
  s.maxSpeedKmh = r.number(c, "maxSpeedKmh", 10.0f, 400.0f);
  s.nitroSpeedKmh = r.number(c, "nitroSpeedKmh", 10.0f, 500.0f);
  s.engineTorque = r.number(c, "engineTorque", 100.0f, 100000.0f);
  s.steerAngleDeg = r.number(c, "steerAngleDeg", 5.0f, 70.0f);
  s.body = bodyStyle(c, r);
  if (c.contains("spoiler")) {
    if (!c.at("spoiler").is_boolean()) r.fail("spoiler", "true or false");
    s.spoiler = c.at("spoiler").get<bool>();
  }
  if (c.contains("accent")) s.accent = r.colour(c, "accent");
  return s;
}
}  // namespace

const char* carBodyStyleName(CarBodyStyle style) { return kBodyStyleNames[int(style)]; }

std::optional<CarBodyStyle> carBodyStyleFromName(const std::string& name) {
  for (int i = 0; i < int(std::size(kBodyStyleNames)); ++i)
    if (name == kBodyStyleNames[i]) return CarBodyStyle(i);
  return std::nullopt;
}

std::vector<CarSpec> parseCarSpecs(const std::string& text, const std::string& fileName) {
  json doc;
  try {
    doc = parseDataJson(text, fileName);
  } catch (const DataFileError& e) {
    throw CarDataError(e.what());
  }
  Reader top{fileName, "cars"};
  if (!doc.is_object() || !doc.contains("cars") || !doc["cars"].is_array() || doc["cars"].empty())
    throw CarDataError(fileName + ": cars: expected a non-empty array of car objects");
  std::vector<CarSpec> out;
  for (std::size_t i = 0; i < doc["cars"].size(); ++i)
    out.push_back(readCar(doc["cars"][i], Reader{fileName, "cars[" + std::to_string(i) + "]"}));
  return out;
}

std::vector<CarSpec> loadCarSpecs(const std::filesystem::path& file) {
  std::string text;
  try {
    text = readDataFile(file, kMaxCarsFileBytes);
  } catch (const DataFileError& e) {
    throw CarDataError(e.what());
  }
  return parseCarSpecs(text, file.string());
}

}  // namespace engine
