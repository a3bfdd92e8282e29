/*
 * Turns a cars file's text into CarSpec values, checking fields as they are read. loadCarSpecs
 * reads the file and passes its text to parseCarSpecs, which parses the JSON and calls readCar for
 * the entries of "cars" in order. Failures of the file layer and of the field checks both reach
 * the caller as CarDataError. The first bad field ends the whole load, so no partial list comes
 * back.
 */
#include "engine/vehicle/CarSpec.h"
#include "engine/io/HexColour.h"

#include <nlohmann/json.hpp>

#include "engine/io/DataFile.h"
#include "engine/io/JsonFields.h"

namespace engine {
namespace {
using nlohmann::json;

// Indexed by CarBodyStyle's value, so the order must match the enum: entry 3, "hatch", is
// CarBodyStyle::Hatch. A style added there needs its name here at the same position.
constexpr const char* kBodyStyleNames[] = {"coupe",  "van",   "sports", "hatch", "buggy",
                                           "muscle", "rally", "pickup", "wedge", "micro"};

// Pairs the field checker with the path of the object being read, so errors name the place as well
// as the key. It holds the checker by reference and must not outlive it.
struct Reader {
  const JsonFields& f;
  std::string at;

  float number(const json& o, const std::string& key, double lo, double hi) const {
    return float(f.number(o, at, key, lo, hi));
  }
  float optNumber(const json& o, const std::string& key, float fallback, double lo, double hi) const {
    return float(f.number(o, at, key, lo, hi, fallback));
  }
  glm::vec3 vec3(const json& v, const std::string& field) const {
    // The size test comes before the element tests because indexing a const json array past its
    // end is undefined.
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
      f.fail(JsonFields::path(at, field), "expected an array of three numbers, found " + shortJson(v));
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  }
  glm::vec3 colour(const json& o, const std::string& key) const {
    const json& v = f.field(o, at, key, "a colour \"#rrggbb\"");
    // A value that isn't a string and a string that doesn't parse both fall through to the same
    // error.
    if (v.is_string())
      if (auto c = parseHexRgb(v.get<std::string>())) return *c;
    f.fail(JsonFields::path(at, key), "expected a colour \"#rrggbb\", found " + shortJson(v));
  }
};

CarSpec readCar(const json& c, const Reader& r) {
  const JsonFields& f = r.f;
  f.asObject(c, r.at);
  CarSpec s;
  s.name = f.text(c, r.at, "name");
  s.bodySize = r.vec3(f.field(c, r.at, "bodySize", "three sizes"), "bodySize");
  // One size of zero or less is enough to reject the car.
  if (glm::any(glm::lessThanEqual(s.bodySize, glm::vec3(0.0f))))
    f.fail(r.at + ".bodySize", "expected three sizes > 0, found " + shortJson(c["bodySize"]));
  s.mass = r.number(c, "mass", 100.0, 10000.0);
  // The car model reads it for the car's character: a car file must say where its weight sits.
  s.centerOfMassHeight = r.number(c, "centerOfMassHeight", -5.0, 5.0);
  s.airLevelling = r.optNumber(c, "airLevelling", 4.0f, 0.0, 20.0);
  s.setup.wheelRadius = r.number(c, "wheelRadius", 0.1, 2.0);
  s.setup.wheelWidth = r.optNumber(c, "wheelWidth", 0.26f, 0.05, 2.0);
  const json& wheels = f.field(c, r.at, "wheels", "a list of [x, y, z] positions");
  if (!wheels.is_array() || wheels.size() < 3)
    f.fail(r.at + ".wheels", "expected an array of at least three [x, y, z] positions, found " + shortJson(wheels));
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    glm::vec3 p = r.vec3(wheels[i], "wheels[" + std::to_string(i) + "]");
    // The flag is true for wheels ahead of the body's origin, +z being the nose: z 1.3 gives true,
    // z 0 or -1.3 false. List order is kept, since CarVisual pairs its wheels with these by index.
    s.setup.wheels.push_back({p, p.z > 0.0f});
  }
  // A second Reader with a longer path, so a bad stiffness is reported under "cars[0].suspension".
  const Reader sr{f, r.at + ".suspension"};
  const json& sus = f.object(c, r.at, "suspension");
  s.setup.suspensionRestLength = sr.number(sus, "restLength", 0.05, 2.0);
  s.setup.suspensionTravel = sr.number(sus, "travel", 0.02, 1.0);
  s.setup.suspensionStiffness = sr.number(sus, "stiffness", 5.0, 200.0);
  s.setup.dampingCompression = sr.number(sus, "compression", 0.05, 2.0);
  s.setup.dampingRelaxation = sr.number(sus, "relaxation", 0.05, 2.0);
  s.setup.grip = r.number(c, "grip", 0.3, 10.0);
  s.setup.rollInfluence = r.optNumber(c, "rollInfluence", 0.08f, 0.0, 1.0);
  // An index into the body's material list, which is made this long: bounded before it sizes it.
  s.paintMaterialIndex = f.integer(c, r.at, "paintMaterialIndex", 0, kMaxPaintMaterialIndex);
  s.chaseDistance = r.number(c, "chaseDistance", 2.0, 30.0);
  s.colour = r.colour(c, "colour");
  s.maxSpeedKmh = r.number(c, "maxSpeedKmh", 10.0, 400.0);
  s.nitroSpeedKmh = r.number(c, "nitroSpeedKmh", 10.0, 500.0);
  s.engineTorque = r.number(c, "engineTorque", 100.0, 100000.0);
  s.steerAngleDeg = r.number(c, "steerAngleDeg", 5.0, 70.0);
  if (const json* body = f.optional(c, "body")) {
    const auto style = body->is_string() ? carBodyStyleFromName(body->get<std::string>()) : std::nullopt;
    // Both a non-string value and an unknown name arrive here as nullopt.
    if (!style) {
      std::string names;
      for (const char* n : kBodyStyleNames) names += (names.empty() ? "" : ", ") + std::string(n);
      f.fail(r.at + ".body", "expected one of " + names + ", found " + shortJson(*body));
    }
    s.body = *style;
  }
  // Read only when present, so a missing spoiler stays unset, which is different from false.
  if (f.optional(c, "spoiler")) s.spoiler = f.boolean(c, r.at, "spoiler");
  if (f.optional(c, "accent")) s.accent = r.colour(c, "accent");
  return s;
}
}  // namespace

const char* carBodyStyleName(CarBodyStyle style) { return kBodyStyleNames[int(style)]; }

// The match is exact and case-sensitive: "van" gives Van, "Van" gives nullopt.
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
  // The handler throws, and the readers rely on that: readCar dereferences style straight after
  // its failure branch.
  const JsonFields f(fileName, [](const std::string& m) { throw CarDataError(m); });
  if (!doc.is_object() || !doc.contains("cars") || !doc["cars"].is_array() || doc["cars"].empty())
    f.fail("cars", "expected a non-empty array of car objects");
  std::vector<CarSpec> out;
  for (std::size_t i = 0; i < doc["cars"].size(); ++i)
    out.push_back(readCar(doc["cars"][i], Reader{f, "cars[" + std::to_string(i) + "]"}));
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
