/*
 * Turns the JSON text of a level into a checked LevelDef, or throws a LevelFileError naming the
 * file and the field at fault. loadLevelFile reads the file and hands its text to parseLevel,
 * which reads the top-level fields, then each piece and item through the read functions, and last
 * runs validate on the result. The read functions check one object at a time: its keys, ranges and
 * allowed names. validate lays the track out and checks what depends on several parts together:
 * jumps, crossings, positions and checkpoints. Order matters while reading, since the mode and
 * width read early set defaults and limits for what follows.
 */
#include "game/track/Track.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/DataFile.h"
#include "engine/io/HexColour.h"
#include "engine/io/JsonFields.h"
#include "engine/render/RenderSettings.h"
#include "game/track/TrackLayout.h"

namespace game::track {
namespace {
using nlohmann::json;

// Everything the loader refuses goes through here, so each message starts with the file and the field.
struct Reader {
  // Holds the file name and the failure handler given in parseLevel, so the functions that take a
  // Reader need not pass either along.
  engine::JsonFields f;
  // Being [[noreturn]] lets callers use a value straight after the check that guards it, with no
  // else branch or dummy return.
  [[noreturn]] void fail(const std::string& field, const std::string& what) const { f.fail(field, what); }
  // Returns a reference and not a copy, so the result must not outlive the JSON document it was
  // looked up in.
  const json& need(const json& obj, const std::string& key, const std::string& field) const {
    if (const json* v = f.optional(obj, key)) return *v;
    fail(field, "missing");
  }
  float number(const json& v, const std::string& field, float lo, float hi) const {
    return float(f.asNumber(v, field, lo, hi));
  }
  // The key comes before the path here but after it in JsonFields::number. Both are strings, so
  // the compiler will not notice if they are swapped; the error would then name the wrong field.
  float numberOr(const json& obj, const std::string& key, const std::string& at, float lo, float hi, float dflt) const {
    return float(f.number(obj, at, key, lo, hi, dflt));
  }
  std::string string(const json& v, const std::string& field) const { return f.asText(v, field); }
  glm::vec3 colour(const json& v, const std::string& field) const {
    // The type is tested before get<std::string>(), which would throw the JSON library's own
    // exception on a number or list instead of the message below.
    const auto c = v.is_string() ? engine::parseHexRgb(v.get<std::string>()) : std::nullopt;
    if (!c) fail(field, "expected a colour \"#rrggbb\", found " + engine::shortJson(v));
    return *c;
  }
  // Leaves `out` as it was when the key is absent, which is how the defaults already in a
  // LevelLook survive.
  void colourOr(const json& obj, const std::string& key, const std::string& at, glm::vec3& out) const {
    if (const json* v = f.optional(obj, key)) out = colour(*v, engine::JsonFields::path(at, key));
  }
  // A key outside the list is refused, so a misspelt optional field is reported instead of quietly
  // falling back to its default.
  void knownKeys(const json& obj, const std::string& at, std::initializer_list<std::string_view> keys) const {
    f.onlyKnown(obj, at, keys);
  }
};

// %g keeps six significant digits and drops trailing zeros, so 12.0 prints as "12" and 4.5 as
// "4.5". Its longest output is well within 32 characters.
std::string fmt(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", double(v));
  return buf;
}

// Serves both as the list readLandmark accepts and as the text of its error message, so a name
// added here appears in both.
const char* const kLandmarks[] = {"lighthouse", "wheel",       "pyramid", "spire",    "bridge",
                                  "windmills",  "skyscrapers", "mesa",    "mountain", "dome",
                                  "halo",       "gateway",     "crane",   "stadium",  "rocket"};

void readPlatform(const Reader& r, const json& p, const std::string& at, float levelWidth, PieceDef& d) {
  r.knownKeys(p, at, {"piece", "length", "travel", "speed"});
  d.kind = PieceKind::Platform;
  d.length = r.number(r.need(p, "length", at + ".length"), at + ".length", 8, 40);
  // However far it has slid, the middle of the road stays on it with room for a car either side.
  const float most = std::max(0.0f, levelWidth * 0.5f - 1.5f);
  // On a level 12 m wide the limit is 12 / 2 - 1.5 = 4.5 m; on the narrowest level allowed, 6 m,
  // it is 1.5 m.
  d.travel = r.number(r.need(p, "travel", at + ".travel"), at + ".travel", 0, most);
  d.slide = r.number(r.need(p, "speed", at + ".speed"), at + ".speed", 0.1f, 5);
}

void readCorkscrew(const Reader& r, const json& p, const std::string& at, PieceDef& d) {
  r.knownKeys(p, at, {"piece", "length", "roll"});
  d.kind = PieceKind::Corkscrew;
  // The roll sets the real minimum, checked once both numbers are known: 360 degrees needs 360 / 3
  // = 120 m and 720 needs 240 m.
  d.length = r.number(r.need(p, "length", at + ".length"), at + ".length", 60, 480);
  d.rollDeg = r.number(r.need(p, "roll", at + ".roll"), at + ".roll", -720, 720);
  // Half a turn leaves the car on its roof with road to drive on upside down: only whole turns.
  const float turns = std::fabs(d.rollDeg) / 360.0f;
  // The first test is there for a roll of 0, which is a whole number of turns and would pass the
  // second. A roll of 540 gives 1.5 turns, half a turn from the nearest whole number, and is
  // refused. The tolerance of 0.001 turn is about a third of a degree.
  if (turns < 0.5f || std::fabs(turns - std::round(turns)) > 1e-3f)
    r.fail(at + ".roll",
           "a corkscrew rolls whole turns so the car comes out on its wheels: 360 or 720 (- to the left), got " +
               fmt(d.rollDeg));
  // Faster than a turn in 120 m and a car's springs cannot follow the road round.
  if (d.length < std::fabs(d.rollDeg) / 3.0f)
    r.fail(at + ".length", "a " + fmt(std::fabs(d.rollDeg)) + "-degree corkscrew needs at least " +
                               fmt(std::fabs(d.rollDeg) / 3.0f) + " m, got " + fmt(d.length));
}

// Reads the kind first, because it decides which other keys are allowed: a key that belongs to
// another kind of piece is refused. The index goes into the error path and stays in the PieceDef,
// so later checks can name the same entry of the file.
PieceDef readPiece(const Reader& r, const json& p, int i, float levelWidth) {
  std::string at = "pieces[" + std::to_string(i) + "]";
  if (!p.is_object()) r.fail(at, "expected an object");
  PieceDef d;
  d.index = i;
  std::string kind = r.string(r.need(p, "piece", at + ".piece"), at + ".piece");
  if (kind == "straight") {
    r.knownKeys(p, at, {"piece", "length"});
    d.kind = PieceKind::Straight;
    d.length = r.number(r.need(p, "length", at + ".length"), at + ".length", 1, 3000);
  } else if (kind == "curve") {
    r.knownKeys(p, at, {"piece", "turn", "radius", "bank"});
    d.kind = PieceKind::Curve;
    d.turnDeg = r.number(r.need(p, "turn", at + ".turn"), at + ".turn", -360, 360);
    // Besides refusing a pointless bend, this keeps the length worked out below from being zero.
    if (std::fabs(d.turnDeg) < 1.0f) r.fail(at + ".turn", "a curve must turn by at least 1 degree (use a straight)");
    d.radius = r.number(r.need(p, "radius", at + ".radius"), at + ".radius", 15, 2000);
    d.bankDeg = r.numberOr(p, "bank", at, 0, 25, 0);
    // The length is not in the file but follows from the arc along the radius: 90 degrees at 50 m
    // gives 50 x 1.571, about 78.5 m. The sign of the turn is dropped here only, as turnDeg keeps
    // it for the direction.
    d.length = d.radius * glm::radians(std::fabs(d.turnDeg));
  } else if (kind == "rise") {
    r.knownKeys(p, at, {"piece", "length", "height"});
    d.kind = PieceKind::Rise;
    d.length = r.number(r.need(p, "length", at + ".length"), at + ".length", 5, 1000);
    // With the limit below, a rise 100 m long may climb or fall at most 24 m, since 1.5 x 24 / 100
    // = 0.36. The sign is ignored, so descents are held to the same slope.
    d.height = r.number(r.need(p, "height", at + ".height"), at + ".height", -200, 200);
    // An eased rise is steepest in its middle at 1.5 x the mean slope: keep that drivable.
    if (1.5f * std::fabs(d.height) / d.length > 0.36f)
      r.fail(at + ".height", fmt(d.height) + " m over " + fmt(d.length) + " m is steeper than 1 in 4 (make it longer)");
  } else if (kind == "ramp") {
    r.knownKeys(p, at, {"piece", "length", "height", "speed"});
    d.kind = PieceKind::Ramp;
    d.length = r.number(r.need(p, "length", at + ".length"), at + ".length", 4, 60);
    d.height = r.number(r.need(p, "height", at + ".height"), at + ".height", 0.3f, 10);
    // The default 0 lies outside the range a file may give, so it can only mean that no speed was
    // given. The loop's speed below works the same way.
    d.speedKmh = r.numberOr(p, "speed", at, 20, 95, 0);
  } else if (kind == "gap") {
    r.knownKeys(p, at, {"piece", "length", "drop"});
    d.kind = PieceKind::Gap;
    d.length = r.number(r.need(p, "length", at + ".length"), at + ".length", 2, 40);
    d.drop = r.numberOr(p, "drop", at, -1, 30, 0);
  } else if (kind == "loop") {
    r.knownKeys(p, at, {"piece", "radius", "speed"});
    d.kind = PieceKind::Loop;
    // No length is stored for a loop: it follows from the radius through loopLength, so code that
    // adds up pieces must treat loops apart, as LevelDef::length does.
    d.radius = r.number(r.need(p, "radius", at + ".radius"), at + ".radius", 5, 10);
    d.speedKmh = r.numberOr(p, "speed", at, 40, 95, 0);
  } else if (kind == "narrow") {
    r.knownKeys(p, at, {"piece", "length", "width"});
    d.kind = PieceKind::Narrow;
    d.length = r.number(r.need(p, "length", at + ".length"), at + ".length", 5, 1000);
    // The upper limit is the level's own width, so a narrow piece can match the road but never
    // widen it.
    d.width = r.number(r.need(p, "width", at + ".width"), at + ".width", 3.5f, levelWidth);
  } else if (kind == "wallride") {
    // A bend banked past what a plain curve may be, with a wall on its outside to ride against.
    r.knownKeys(p, at, {"piece", "turn", "radius", "bank"});
    d.kind = PieceKind::WallRide;
    d.turnDeg = r.number(r.need(p, "turn", at + ".turn"), at + ".turn", -360, 360);
    if (std::fabs(d.turnDeg) < 30.0f) r.fail(at + ".turn", "a wall ride must turn by at least 30 degrees");
    d.radius = r.number(r.need(p, "radius", at + ".radius"), at + ".radius", 25, 400);
    // Starts just above the 25 degrees a curve may have, so the bank ranges of the two kinds do
    // not overlap.
    d.bankDeg = r.number(r.need(p, "bank", at + ".bank"), at + ".bank", 26, 50);
    d.length = d.radius * glm::radians(std::fabs(d.turnDeg));
  } else if (kind == "platform") {
    readPlatform(r, p, at, levelWidth, d);
  } else if (kind == "corkscrew") {
    readCorkscrew(r, p, at, d);
  } else {
    // fail does not return, so the return below is reached only with a kind that one of the
    // branches has filled in.
    r.fail(at + ".piece", "unknown piece \"" + kind +
                              "\" (straight, curve, rise, ramp, gap, loop, narrow, wallride, platform, corkscrew)");
  }
  return d;
}

// Offset and height are in the key list although they are not read here: readItem has already read
// them, and leaving them out would make the mover refuse them.
void readMover(const Reader& r, const json& p, const std::string& at, ItemDef& d) {
  r.knownKeys(p, at, {"type", "at", "offset", "height", "kind", "speed", "travel", "size"});
  d.kind = ItemKind::Mover;
  d.mover.kind = r.string(r.need(p, "kind", at + ".kind"), at + ".kind");
  // Checked before the numbers, so a misspelt kind is reported ahead of a missing speed or size.
  if (d.mover.kind != "spin" && d.mover.kind != "slide")
    r.fail(at + ".kind", "unknown mover \"" + d.mover.kind + "\" (spin, slide)");
  d.mover.speed = r.number(r.need(p, "speed", at + ".speed"), at + ".speed", -720, 720);
  d.mover.travel = r.numberOr(p, "travel", at, 0, 30, 0);
  const json& size = r.need(p, "size", at + ".size");
  // The length is tested first because the loop below indexes three entries without looking again.
  if (!size.is_array() || size.size() != 3) r.fail(at + ".size", "expected [x, y, z] in metres");
  for (int k = 0; k < 3; ++k)
    d.mover.size[k] = r.number(size[std::size_t(k)], at + ".size[" + std::to_string(k) + "]", 0.1f, 60);
}

void readLandmark(const Reader& r, const json& p, const std::string& at, ItemDef& d) {
  // Something big a way off the road: the level's own structure, seen from the route.
  r.knownKeys(p, at, {"type", "at", "offset", "kind"});
  d.kind = ItemKind::Landmark;
  // Read here with its own wide range, since readItem's limit of 30 m either way is meant for
  // things near the road. readItem skips the offset for this type for that reason.
  d.offset = r.numberOr(p, "offset", at, -400, 400, 0);
  d.scenery = r.string(r.need(p, "kind", at + ".kind"), at + ".kind");
  bool ok = false;
  for (const char* k : kLandmarks) ok = ok || d.scenery == k;
  if (!ok) {
    // The list of names is put together only on failure, with a comma before each name but the
    // first.
    std::string all;
    for (const char* k : kLandmarks) all += std::string(all.empty() ? "" : ", ") + k;
    r.fail(at + ".kind", "unknown landmark \"" + d.scenery + "\" (" + all + ")");
  }
}

void readDressing(const Reader& r, const json& p, const std::string& at, ItemDef& d) {
  d.kind = ItemKind::Dressing;
  // A reference, so the values set below land in the item itself.
  DressingDef& g = d.dressing;
  g.kind = r.string(r.need(p, "kind", at + ".kind"), at + ".kind");
  // Each kind takes only its own numbers, each in a range it can show: a spinner that does not
  // turn, a flicker of no period or a runner going backwards is a typing mistake.
  if (g.kind == "spinner" || g.kind == "scroller") {
    r.knownKeys(p, at, {"type", "at", "offset", "height", "kind", "speed"});
    // Spinners and scrollers share a field and a lower limit, but a spinner may go up to 30 and a
    // scroller up to 20.
    g.speed = r.number(r.need(p, "speed", at + ".speed"), at + ".speed", 0.05f, g.kind == "spinner" ? 30.0f : 20.0f);
  } else if (g.kind == "flicker") {
    r.knownKeys(p, at, {"type", "at", "offset", "height", "kind", "period"});
    g.period = r.number(r.need(p, "period", at + ".period"), at + ".period", 0.05f, 60.0f);
  } else if (g.kind == "runner") {
    r.knownKeys(p, at, {"type", "at", "offset", "height", "kind", "speed", "acceleration"});
    g.speed = r.number(r.need(p, "speed", at + ".speed"), at + ".speed", 0.01f, 1.0f);
    g.acceleration = r.numberOr(p, "acceleration", at, 0.0f, 10.0f, 0.0f);
  } else if (g.kind == "badges") {
    r.knownKeys(p, at, {"type", "at", "offset", "height", "kind"});
  } else {
    r.fail(at + ".kind", "unknown dressing \"" + g.kind + "\" (spinner, scroller, flicker, runner, badges)");
  }
}

// Reads the fields items have in common, then lets the type pick the rest. Offset and height are
// read before the type's key list is checked; a type that does not take them, such as a
// checkpoint, still refuses them there.
ItemDef readItem(const Reader& r, const json& p, int i) {
  std::string at = "items[" + std::to_string(i) + "]";
  if (!p.is_object()) r.fail(at, "expected an object");
  ItemDef d;
  d.index = i;
  std::string type = r.string(r.need(p, "type", at + ".type"), at + ".type");
  // The upper limit is only a coarse bound, because the track's length is not known to this
  // function. validate compares the position with the real end of the road.
  d.at = r.number(r.need(p, "at", at + ".at"), at + ".at", 0, 1e5f);
  if (type != "landmark") d.offset = r.numberOr(p, "offset", at, -30, 30, 0);
  d.height = r.numberOr(p, "height", at, 0, 30, 0);
  if (type == "coins") {
    r.knownKeys(p, at, {"type", "at", "offset", "height", "count", "length"});
    d.kind = ItemKind::Coins;
    // The conversion to int drops any fraction, so a count of 2.9 becomes 2.
    d.count = int(r.numberOr(p, "count", at, 1, 50, 1));
    // Without a length the coins are given 4 m for each step between them: five coins span 4 x 4 =
    // 16 m and a single coin spans 0. The count must therefore be read first.
    d.length = r.numberOr(p, "length", at, 0, 500, d.count > 1 ? 4.0f * float(d.count - 1) : 0.0f);
  } else if (type == "nos") {
    r.knownKeys(p, at, {"type", "at", "offset", "height"});
    d.kind = ItemKind::Nos;
  } else if (type == "checkpoint") {
    r.knownKeys(p, at, {"type", "at"});
    d.kind = ItemKind::Checkpoint;
  } else if (type == "speedZone") {
    r.knownKeys(p, at, {"type", "at", "length"});
    d.kind = ItemKind::SpeedZone;
    d.length = r.number(r.need(p, "length", at + ".length"), at + ".length", 5, 1000);
  } else if (type == "bump") {
    r.knownKeys(p, at, {"type", "at"});
    d.kind = ItemKind::SpeedBump;
  } else if (type == "enabler") {
    r.knownKeys(p, at, {"type", "at", "length"});
    d.kind = ItemKind::Enabler;
    d.length = r.numberOr(p, "length", at, 2, 500, 10);
  } else if (type == "crash") {
    r.knownKeys(p, at, {"type", "at", "length", "side"});
    d.kind = ItemKind::Crash;
    d.length = r.number(r.need(p, "length", at + ".length"), at + ".length", 5, 2000);
    // contains comes first because operator[] on a const JSON object has undefined behaviour for a
    // key that is not there.
    d.side = p.contains("side") ? r.string(p["side"], at + ".side") : "both";
    if (d.side != "left" && d.side != "right" && d.side != "both")
      r.fail(at + ".side", "expected \"left\", \"right\" or \"both\", got \"" + d.side + "\"");
  } else if (type == "mover") {
    readMover(r, p, at, d);
  } else if (type == "scenery") {
    r.knownKeys(p, at, {"type", "at", "offset", "height", "kind"});
    d.kind = ItemKind::Scenery;
    d.scenery = r.string(r.need(p, "kind", at + ".kind"), at + ".kind");
    // The names are repeated by hand in the message below, so a new kind has to be added in both
    // places.
    static const char* kinds[] = {"arch", "tower", "billboard", "tree", "rock", "grandstand", "light"};
    bool ok = false;
    for (const char* k : kinds) ok = ok || d.scenery == k;
    if (!ok)
      r.fail(at + ".kind",
             "unknown scenery \"" + d.scenery + "\" (arch, tower, billboard, tree, rock, grandstand, light)");
  } else if (type == "landmark") {
    readLandmark(r, p, at, d);
  } else if (type == "boost") {
    // A pad on the road that pushes the car on: driven over, the car gains `speed` km/h along the road.
    r.knownKeys(p, at, {"type", "at", "offset", "speed"});
    d.kind = ItemKind::Boost;
    d.pushKmh = r.number(r.need(p, "speed", at + ".speed"), at + ".speed", 5, 60);
  } else if (type == "dressing") {
    readDressing(r, p, at, d);
  } else {
    r.fail(
        at + ".type",
        "unknown item \"" + type +
            "\" (coins, nos, checkpoint, speedZone, bump, enabler, crash, mover, scenery, dressing, landmark, boost)");
  }
  return d;
}

// The checks that need the whole track: placement along it and what a car can actually drive.
// The first pair (i, j), every other sample, i < j and in the order a walk of all pairs would meet
// them, of samples more than minApart metres apart along the road that lie within each other's
// clearance at the same height. A grid of cells as wide as the largest clearance keeps it near
// linear in the number of samples: only the nine cells round a sample can hold its partner.
std::optional<std::pair<std::size_t, std::size_t>> firstCrossing(const std::vector<LayoutSample>& ls, float minApart) {
  // Two samples clear each other at half the sum of their widths plus 2 m, which is at most the
  // widest road plus 2 m. With cells of that size, a partner is never more than one cell away
  // along either axis.
  float widest = 0.0f;
  for (const LayoutSample& s : ls) widest = std::max(widest, s.width);
  const float cell = widest + 2.0f;
  // Written as a negated test so that a NaN is caught along with zero and negative sizes, before
  // anything is divided by it.
  if (!(cell > 0.0f) || !std::isfinite(cell)) return std::nullopt;
  const auto key = [&](float x, float z) {
    // floor, not a plain cast, because a cast rounds towards zero and would merge the cells on
    // either side of it into one of double width.
    return std::pair<long long, long long>{(long long)(std::floor(x / cell)), (long long)(std::floor(z / cell))};
  };
  std::map<std::pair<long long, long long>, std::vector<std::size_t>> grid;
  // Indices go in rising order, using the same step of 2 as the search below.
  for (std::size_t j = 0; j < ls.size(); j += 2) grid[key(ls[j].position.x, ls[j].position.z)].push_back(j);
  for (std::size_t i = 0; i < ls.size(); i += 2) {
    const auto [cx, cz] = key(ls[i].position.x, ls[i].position.z);
    // The lowest partner found so far for sample i. The nine cells are not visited in road order,
    // so the search goes on through them all and keeps the smallest j.
    std::optional<std::size_t> first;
    for (long long dx = -1; dx <= 1; ++dx)
      for (long long dz = -1; dz <= 1; ++dz) {
        const auto it = grid.find({cx + dx, cz + dz});
        if (it == grid.end()) continue;
        for (std::size_t j : it->second) {
          // Takes each pair once, with j the later sample, and skips candidates that could not
          // improve on the one already found.
          if (j <= i || (first && j >= *first)) continue;
          // Samples close together along the road are also close in space; without this test every
          // road would cross itself at its first samples.
          if (ls[j].distance - ls[i].distance < minApart) continue;
          const glm::vec2 d{ls[j].position.x - ls[i].position.x, ls[j].position.z - ls[i].position.z};
          // Two stretches 12 m wide need 14 m between their centre lines, unless their heights
          // differ by 6 m or more, as where one road bridges another.
          const float clearance = 0.5f * (ls[i].width + ls[j].width) + 2.0f;
          if (std::fabs(ls[j].position.y - ls[i].position.y) < 6.0f && glm::length(d) < clearance) first = j;
        }
      }
    // i rises through the outer loop, so the first one with a partner gives the earliest crossing.
    if (first) return std::pair{i, *first};
  }
  return std::nullopt;
}

// Gaps, jumps and a road that runs into itself: what the pieces alone can get wrong.
void checkShape(const Reader& r, const LevelDef& L, const Layout& layout) {
  // back() needs at least one piece; parseLevel has refused an empty list before this runs.
  if (L.pieces.back().kind == PieceKind::Gap)
    r.fail("pieces[" + std::to_string(L.pieces.size() - 1) + "]", "the track cannot end in a gap");
  // Written as i + 1 < size because size() - 1 would wrap round to a huge number on an empty list.
  for (std::size_t i = 0; i + 1 < L.pieces.size(); ++i)
    if (L.pieces[i].kind == PieceKind::Gap && L.pieces[i + 1].kind == PieceKind::Gap)
      r.fail("pieces[" + std::to_string(i + 1) + "]", "two gaps in a row leave nothing to land on");
  for (const JumpInfo& j : layout.jumps)
    if (j.speedKmh > kMaxJumpKmh)
      r.fail("pieces[" + std::to_string(j.rampIndex) + "]",
             "the jump needs " + fmt(std::round(j.speedKmh)) + " km/h, more than a first-run car reaches (" +
                 fmt(kMaxJumpKmh) + "): lengthen or steepen the ramp, or shorten the gap");

  // A road that runs back over itself at the same height would be two roads in one place.
  const std::vector<LayoutSample>& ls = layout.samples;
  // For a road 12 m wide, stretches must be at least 4 x 12 + 40 = 88 m apart along the road
  // before they count as a crossing, so an ordinary bend does not collide with itself.
  if (const auto hit = firstCrossing(ls, 4.0f * L.width + 40.0f)) {
    const LayoutSample& a = ls[hit->first];
    const LayoutSample& b = ls[hit->second];
    // The error is laid on the later of the two pieces, and the earlier one is named at the end of
    // the message.
    r.fail("pieces[" + std::to_string(b.piece) + "]", "the road at " + fmt(std::round(b.distance)) +
                                                          " m runs into the road at " + fmt(std::round(a.distance)) +
                                                          " m (pieces[" + std::to_string(a.piece) + "])");
  }
}

// `saves` are the spawn and the checkpoints, where a run comes back to.
void checkComebacks(const Reader& r, const LevelDef& L, const Layout& layout, const std::vector<float>& saves) {
  // Every section where a mistake ends the run has somewhere to come back to just before it.
  auto saved = [&](float start) {
    for (float s : saves)
      if (s <= start && s >= start - kCheckpointReach) return true;
    return false;
  };
  for (const PieceSpan& s : layout.spans) {
    // A narrow piece counts only in stunt levels. Sections that begin at or after the finish are
    // exempt below, as the run is over by then.
    bool hard = s.kind == PieceKind::Gap || s.kind == PieceKind::Loop || s.kind == PieceKind::Platform ||
                s.kind == PieceKind::WallRide || s.kind == PieceKind::Corkscrew ||
                (L.mode == Mode::Stunt && s.kind == PieceKind::Narrow);
    if (hard && s.start < L.finishAt && !saved(s.start))
      r.fail("pieces[" + std::to_string(s.index) + "]", std::string("no checkpoint (or the spawn) in the ") +
                                                            fmt(kCheckpointReach) + " m before this " +
                                                            pieceName(s.kind) + " at " + fmt(s.start) + " m");
  }
  // A speed zone's exit leaves the car at 40 km/h until a nitro press and release: with no
  // pickup to press soon after it, the rest of the level is crawled and no band is reached.
  constexpr float kNitroAfterZone = 100.0f;
  for (const ItemDef& zone : L.items) {
    if (zone.kind != ItemKind::SpeedZone) continue;
    // A zone at 200 m that is 100 m long ends at 300 m, so a nos item anywhere from 300 to 400 m
    // will do; one inside the zone will not. As validate refuses a nos past the finish, a zone
    // must also end no later than the finish.
    const float exit = zone.at + zone.length;
    bool nitro = false;
    for (const ItemDef& it : L.items)
      nitro = nitro || (it.kind == ItemKind::Nos && it.at >= exit && it.at <= exit + kNitroAfterZone);
    if (!nitro)
      r.fail("items[" + std::to_string(zone.index) + "]",
             "a speedZone leaves the car at 40 km/h until a nitro press: put a nos item within " +
                 fmt(kNitroAfterZone) + " m after its exit at " + fmt(exit) + " m");
  }
  for (const ItemDef& it : L.items)
    if (it.kind == ItemKind::Crash && !saved(it.at))
      r.fail("items[" + std::to_string(it.index) + "]", "no checkpoint (or the spawn) in the " + fmt(kCheckpointReach) +
                                                            " m before this crash zone at " + fmt(it.at) + " m");
}

// Runs last, on a fully read level. The shape is checked before the positions, so a broken road is
// reported ahead of items placed on it. The first failure throws, so a file with several mistakes
// shows them one at a time.
void validate(const Reader& r, const LevelDef& L) {
  const float len = L.length();
  Layout layout = layoutTrack(L);
  checkShape(r, L, layout);

  auto past = [&](float d, const std::string& field) {
    // The millimetre of slack lets something sit exactly at the end although the length is a sum
    // of rounded floats.
    if (d > len + 1e-3f) r.fail(field, fmt(d) + " m is past the end of the track (" + fmt(std::round(len)) + " m)");
  };
  // Keeps a metre clear on both sides: with a gap from 100 to 120 m, anything strictly between 99
  // and 121 m is refused. Wall rides and narrow pieces are not in the list, so they may carry
  // these things.
  auto onSolid = [&](float d, const std::string& field, const char* what) {
    for (const PieceSpan& s : layout.spans)
      if ((s.kind == PieceKind::Gap || s.kind == PieceKind::Loop || s.kind == PieceKind::Platform ||
           s.kind == PieceKind::Corkscrew) &&
          d > s.start - 1.0f && d < s.end + 1.0f)
        r.fail(field, std::string(what) + " at " + fmt(d) + " m sits on a " + pieceName(s.kind) + " (" + fmt(s.start) +
                          "-" + fmt(s.end) + " m)");
  };
  past(L.spawnAt, "spawn");
  past(L.finishAt, "finish");
  onSolid(L.spawnAt, "spawn", "the spawn");
  onSolid(L.finishAt, "finish", "the finish");
  // Together with the next check this means a track is at least 120 m long: the spawn is at 0 or
  // later, the finish 100 m beyond it, and 20 m of road follows.
  if (L.finishAt > len - 20.0f)
    r.fail("finish",
           "leave at least 20 m of road after the finish to stop on (track ends at " + fmt(std::round(len)) + " m)");
  if (L.finishAt < L.spawnAt + 100.0f)
    r.fail("finish", "must lie at least 100 m after the spawn (" + fmt(L.spawnAt) + " m)");

  // Starts with the spawn and gains each checkpoint once it has passed onSolid. The list is
  // complete only after the loop, so checkComebacks has to wait until then.
  std::vector<float> saves{L.spawnAt};
  for (const ItemDef& it : L.items) {
    std::string at = "items[" + std::to_string(it.index) + "]";
    past(it.at, at + ".at");
    past(it.at + it.length, at + ".length");
    // Scenery, dressing and landmarks may stand beside the run-off after the finish; other items
    // must come at or before it.
    if (it.at > L.finishAt && it.kind != ItemKind::Scenery && it.kind != ItemKind::Dressing &&
        it.kind != ItemKind::Landmark)
      r.fail(at + ".at", fmt(it.at) + " m lies after the finish (" + fmt(L.finishAt) + " m)");
    if (it.kind == ItemKind::Checkpoint) {
      onSolid(it.at, at + ".at", "a checkpoint");
      saves.push_back(it.at);
    }
    if (it.kind == ItemKind::SpeedZone || it.kind == ItemKind::SpeedBump || it.kind == ItemKind::Nos ||
        it.kind == ItemKind::Boost)
      onSolid(it.at, at + ".at", "this item");
    // Only the two ends of a zone are tested, so a zone may stretch across a gap or loop that lies
    // between them.
    if (it.kind == ItemKind::SpeedZone) onSolid(it.at + it.length, at + ".length", "the zone's exit");
    if (it.kind == ItemKind::Boost) {
      // Uses the road's width at this spot, not the level's, so a pad on a narrow piece gets less
      // room. On 12 m of road the offset may be up to 6 - 1.7 = 4.3 m either way.
      const float half = sampleAt(layout.samples, it.at).width * 0.5f - 1.7f;
      if (std::fabs(it.offset) > half)
        r.fail(at + ".offset", "a boost pad " + fmt(it.offset) + " m off the line lies off the road (at most " +
                                   fmt(std::max(half, 0.0f)) + " m either way here)");
    }
  }
  checkComebacks(r, L, layout, saves);
}

// The level's sky, fog, colours and scenery theme, over the defaults `look` holds.
void readLook(const Reader& r, const json& lk, LevelLook& look) {
  if (!lk.is_object()) r.fail("look", "expected an object");
  r.knownKeys(lk, "look", {"sky", "skies", "fog", "fogStart", "fogEnd", "road", "kerbs", "edge", "ground", "scenery"});
  auto skyNamed = [&](const json& v, const std::string& field) {
    const std::string name = r.string(v, field);
    const int i = engine::RenderSettings::skyIndexOf(name);
    // A negative index is how skyIndexOf reports an unknown name; it must not reach the list of
    // skies, whose entries are used as indices.
    if (i < 0) r.fail(field, "unknown sky \"" + name + "\" (day, sunset, night, overcast, desert, neon)");
    return i;
  };
  if (lk.contains("sky") && lk.contains("skies"))
    r.fail("look.sky", "give \"sky\" (one) or \"skies\" (a list), not both");
  if (lk.contains("sky")) look.skies = {skyNamed(lk["sky"], "look.sky")};
  if (lk.contains("skies")) {
    const json& list = lk["skies"];
    if (!list.is_array() || list.empty() || list.size() > 8)
      r.fail("look.skies", "expected a list of one to eight skies, the level's own first");
    // The list in the file replaces the default skies instead of adding to them.
    look.skies.clear();
    for (std::size_t i = 0; i < list.size(); ++i)
      look.skies.push_back(skyNamed(list[i], "look.skies[" + std::to_string(i) + "]"));
  }
  // Has to follow both reads above, since the first sky of whichever was given is the level's own.
  // front() needs a non-empty list, which is why an empty one is refused above.
  look.skyIndex = look.skies.front();
  look.sky = engine::RenderSettings::sky(look.skyIndex).name;
  r.colourOr(lk, "fog", "look", look.fogColor);
  look.fogStart = r.numberOr(lk, "fogStart", "look", 0, 5000, look.fogStart);
  // fogStart must already be read, because it sets both the lower limit and the default. A file
  // that gives only a fogStart of 900 gets a fogEnd of at least 950, even if the default end is
  // nearer.
  look.fogEnd = r.numberOr(lk, "fogEnd", "look", look.fogStart + 1, 10000, std::max(look.fogEnd, look.fogStart + 50));
  r.colourOr(lk, "road", "look", look.road);
  r.colourOr(lk, "edge", "look", look.edge);
  r.colourOr(lk, "ground", "look", look.ground);
  if (lk.contains("kerbs")) {
    const json& k = lk["kerbs"];
    // The two colours come as a pair, so a file cannot change one and keep the default for the
    // other.
    if (!k.is_array() || k.size() != 2) r.fail("look.kerbs", "expected two colours [\"#rrggbb\", \"#rrggbb\"]");
    look.kerbA = r.colour(k[0], "look.kerbs[0]");
    look.kerbB = r.colour(k[1], "look.kerbs[1]");
  }
  if (lk.contains("scenery")) {
    look.scenery = r.string(lk["scenery"], "look.scenery");
    static const char* themes[] = {"trees", "city", "desert", "snow", "clouds", "neon", "coast"};
    bool ok = false;
    for (const char* t : themes) ok = ok || look.scenery == t;
    if (!ok)
      r.fail("look.scenery",
             "unknown scenery theme \"" + look.scenery + "\" (trees, city, desert, snow, clouds, neon, coast)");
  }
}
}  // namespace

// These words are also the values of "mode" in a level file and the names of the level folders, so
// changing one here means changing the files, the folders and parseLevel too.
const char* modeName(Mode m) { return m == Mode::GT ? "gt" : "stunt"; }

// Gives the same words readPiece accepts, so messages name a piece as the level's author wrote it.
// The switch has no default label, which lets compilers that check enum switches point out a kind
// left out.
const char* pieceName(PieceKind k) {
  switch (k) {
    case PieceKind::Straight: return "straight";
    case PieceKind::Curve: return "curve";
    case PieceKind::Rise: return "rise";
    case PieceKind::Ramp: return "ramp";
    case PieceKind::Gap: return "gap";
    case PieceKind::Loop: return "loop";
    case PieceKind::Narrow: return "narrow";
    case PieceKind::WallRide: return "wallride";
    case PieceKind::Platform: return "platform";
    case PieceKind::Corkscrew: return "corkscrew";
  }
  return "?";
}

// Works from the pieces alone, without a layout. The loop needs its own case because readPiece
// does not fill in its length.
float LevelDef::length() const {
  float s = 0.0f;
  for (const PieceDef& p : pieces) s += p.kind == PieceKind::Loop ? loopLength(p.radius) : p.length;
  return s;
}

std::filesystem::path levelFilePath(Mode mode, int index, const std::filesystem::path& assetDir) {
  char name[32];
  // The index counts from 0 and the files from 1: index 2 in GT gives levels/gt/level03.json. The
  // number is padded to two digits but not cut, so index 99 gives level100.json.
  std::snprintf(name, sizeof name, "level%02d.json", index + 1);
  return assetDir / "levels" / modeName(mode) / name;
}

// Takes text, not a path, so a level can be checked without a file on disk; fileName is used for
// messages and kept in L.file.
LevelDef parseLevel(const std::string& text, const std::string& fileName) {
  // The handler throws, which turns each refusal made through the Reader into a LevelFileError and
  // lets Reader::fail promise not to return.
  const Reader r{engine::JsonFields(fileName, [](const std::string& m) { throw LevelFileError(m); })};
  json doc;
  try {
    doc = engine::parseDataJson(text, fileName);
  } catch (const engine::DataFileError& e) {
    // Syntax errors are rethrown as LevelFileError, so callers handle them the same way as a bad
    // field.
    throw LevelFileError(e.what());
  }
  if (!doc.is_object()) r.fail("(top)", "expected an object");
  // "note" is accepted but not read here, so a level can carry a remark without being refused.
  r.knownKeys(
      doc, "",
      {"name", "mode", "look", "width", "edges", "altitude", "spawn", "finish", "stars", "pieces", "items", "note"});
  LevelDef L;
  L.file = fileName;
  L.name = r.string(r.need(doc, "name", "name"), "name");
  std::string mode = r.string(r.need(doc, "mode", "mode"), "mode");
  if (mode == "gt")
    L.mode = Mode::GT;
  else if (mode == "stunt")
    L.mode = Mode::Stunt;
  else
    r.fail("mode", "expected \"gt\" or \"stunt\", got \"" + mode + "\"");
  // Must come before the pieces, whose platform travel and narrow width are limited by it.
  L.width = r.numberOr(doc, "width", "", 6, 30, 12);
  if (doc.contains("edges")) {
    L.edges = r.string(doc["edges"], "edges");
    if (L.edges != "kerbs" && L.edges != "walls" && L.edges != "rails")
      r.fail("edges", "expected \"kerbs\", \"walls\" or \"rails\", got \"" + L.edges + "\"");
  }
  // The default depends on the mode, so the mode has to be read first: 80 for a stunt level, 0 for
  // a GT one.
  L.altitude = r.numberOr(doc, "altitude", "", 0, 400, L.mode == Mode::Stunt ? 80.0f : 0.0f);

  if (doc.contains("look")) readLook(r, doc["look"], L.look);
  // A level without stars still loads; it keeps the defaults in L.band, and the log says so.
  if (!doc.contains("stars"))
    engine::logWarn(fileName, ": stars: missing; the check holds the level to its defaults, firstCar ",
                    L.band.firstCarStars, " and bestCar ", L.band.bestCarStars);
  if (doc.contains("stars")) {
    const json& s = doc["stars"];
    if (!s.is_object()) r.fail("stars", "expected an object");
    r.knownKeys(s, "stars", {"firstCar", "bestCar"});
    L.band.firstCarStars = int(r.numberOr(s, "firstCar", "stars", 1, 3, 1));
    L.band.bestCarStars = int(r.numberOr(s, "bestCar", "stars", 1, 3, 3));
  }

  const json& pieces = r.need(doc, "pieces", "pieces");
  if (!pieces.is_array() || pieces.empty()) r.fail("pieces", "expected a non-empty list of pieces");
  // The pieces keep the file's order, and each index is the position in this list, so "pieces[3]"
  // in a message is the fourth entry of the file.
  for (std::size_t i = 0; i < pieces.size(); ++i) L.pieces.push_back(readPiece(r, pieces[i], int(i), L.width));
  if (doc.contains("items")) {
    const json& items = doc["items"];
    if (!items.is_array()) r.fail("items", "expected a list");
    for (std::size_t i = 0; i < items.size(); ++i) L.items.push_back(readItem(r, items[i], int(i)));
  }
  // As with items, 1e5 is only a rough bound; validate compares both with the real length and with
  // each other.
  L.spawnAt = r.number(r.need(doc, "spawn", "spawn"), "spawn", 0, 1e5f);
  L.finishAt = r.number(r.need(doc, "finish", "finish"), "finish", 0, 1e5f);
  // A wall ride rolls about its centre line, so its low edge dips: that needs the open sky under it.
  for (const PieceDef& p : L.pieces)
    if ((p.kind == PieceKind::WallRide || p.kind == PieceKind::Corkscrew) && L.mode != Mode::Stunt)
      r.fail("pieces[" + std::to_string(p.index) + "].piece",
             std::string("a ") + pieceName(p.kind) + " is for sky tracks (\"mode\": \"stunt\")");
  // Needs the pieces, items, spawn and finish in place, so a new field that it depends on has to
  // be read above this line.
  validate(r, L);
  return L;
}

LevelDef loadLevelFile(const std::filesystem::path& path) {
  // Messages name the file as the level folder knows it ("gt/level03.json"), or as given.
  std::string shown = path.string();
  if (path.has_parent_path()) shown = (path.parent_path().filename() / path.filename()).string();
  // A level of 400 pieces is about 16 KB; four times the largest we could play is plenty.
  constexpr std::size_t kMaxLevelBytes = 256 * 1024;
  std::string text;
  try {
    // The size limit goes to the reader, so the check belongs to reading the file and not to
    // parsing it.
    text = engine::readDataFile(path, kMaxLevelBytes, shown);
  } catch (const engine::DataFileError& e) {
    throw LevelFileError(e.what());
  }
  LevelDef L = parseLevel(text, shown);
  // A shipped level plays in the mode of its folder; a file that says otherwise was put in the wrong one.
  const std::string folder = path.parent_path().filename().string();
  // Only the two mode folders are held to this: a level loaded from elsewhere, or from a path with
  // no folder, may have either mode. It comes after parsing because the mode is known only then.
  if ((folder == "gt" || folder == "stunt") && folder != modeName(L.mode))
    throw LevelFileError(shown + ": mode: a \"" + modeName(L.mode) + "\" level in the " + folder +
                         " folder (move it to " + modeName(L.mode) + "/ or change its mode)");
  return L;
}

}  // namespace game::track
