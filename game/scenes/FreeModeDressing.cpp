/*
 * Adds decoration to a free driving map: neon, roof signs and a news band on town blocks, turning
 * signs in the jump park, floodlights round the arena and plain ground out to the horizon. Choices
 * and timings come from block coordinates and loop indices, not from chance, so the same map is
 * always dressed alike. Most parts are boxes made by piece and placed relative to the parent they
 * are given; moving parts get a behaviour, on a hub of their own where something next to them must
 * stay still.
 */
#include "game/scenes/FreeModeDressing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/constants.hpp>

#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/SpriteRenderer.h"
#include "game/dressing/LevelDressing.h"
#include "game/dressing/Rotator.h"
#include "game/dressing/ScrollTexture.h"
#include "game/dressing/SpriteChanger.h"

namespace game::freemap {

namespace {

engine::Material glow(glm::vec3 colour, float emission, const char* texture = "", glm::vec2 scale = {1, 1}) {
  engine::Material m;
  m.color = colour;
  m.texture = texture;
  m.textureScale = scale;
  m.emission = emission;
  return m;
}

// The size goes into the mesh and the transform is not scaled, so children are not stretched and a
// collider must be given the same size again.
engine::GameObject& piece(engine::Runtime& rt, engine::Transform& parent, const std::string& name, glm::vec3 at,
                          glm::vec3 size, const engine::Material& m) {
  auto& o = rt.createObject(name, &parent);
  o.transform().localPosition = at;
  auto& r = o.addComponent<engine::MeshRenderer>();
  r.mesh = engine::makeBox(size);
  r.materials = {m};
  return o;
}

// The town's neon: each sign its own colour and its own stutter.
const glm::vec3 kNeon[4] = {{1.0f, 0.25f, 0.6f}, {0.2f, 0.9f, 1.0f}, {1.0f, 0.85f, 0.2f}, {0.4f, 1.0f, 0.35f}};

}  // namespace

// badges is shared by the calls for all blocks, so the town gets two boards at most. Column 1, row
// 2 gives k = 11: an east sign, no west one, and nothing on the roof.
void dressBlock(engine::Runtime& rt, engine::GameObject& town, const Block& b, bool tallest, int& badges) {
  auto& t = town.transform();
  const std::string id = std::to_string(b.column) + "_" + std::to_string(b.row);
  const int k = b.column * 5 + b.row * 3;
  const glm::vec3 pole{0.32f, 0.34f, 0.38f};

  // Neon signs on the walls that face the streets: east, where the hill road comes in, on two
  // blocks in three, and west on every other block.
  auto neon = [&](const char* side, float x, float depth, float height, int colour) {
    // The sign covers 70% of the wall up to 10 long, and hangs 1.5 below the top but no higher
    // than 5.5: a wall 20 deep and 6 high gets length 10 at height 4.5.
    const float len = std::min(depth * 0.7f, 10.0f), h = std::min(height - 1.5f, 5.5f);
    auto& sign = piece(rt, t, std::string("NeonSign") + side + id, {x, h, b.a.z}, {0.3f, 1.5f, len},
                       glow(kNeon[colour % 4], 1.0f));
    // The third value runs from 1.6 to 3.8 in steps of 0.55, so nearby signs differ.
    attachDressing(sign, track::DressingDef{"flicker", 0.0f, 1.6f + 0.55f * float((k + colour) % 5), 0.0f});
  };
  // The centre is 0.2 outside the half width and the sign is 0.3 thick, which leaves its back 0.05
  // clear of the wall.
  if (k % 3 != 1) neon("East", b.b.x + b.bSize.x * 0.5f + 0.2f, b.bSize.y, b.b.y, k);
  if (k % 2 == 0) neon("West", b.a.x - b.aSize.x * 0.5f - 0.2f, b.aSize.y, b.a.y, k + 1);

  const glm::vec3 roof{b.b.x, b.b.y, b.b.z};
  // Once both boards are used, a matching block falls through to the billboard test: column 3, row
  // 2 has k = 21 and then gets a mast.
  if (badges < 2 && (b.column + b.row) % 4 == 1) {
    // Two promotion boards on the roof, each cycling its pictures.
    const char* name = badges++ == 0 ? SpriteChanger::kFirstBadge : SpriteChanger::kSecondBadge;
    for (float side : {-1.6f, 1.6f})
      piece(rt, t, "BadgePost" + id, roof + glm::vec3(side, 2.0f, 0), {0.3f, 4.0f, 0.3f}, glow(pole, 0.0f));
    piece(rt, t, "BadgeBoard" + id, roof + glm::vec3(0, 5.6f, 0), {4.8f, 4.8f, 0.25f},
          glow({0.06f, 0.07f, 0.12f}, 0.3f));
    auto& badge = rt.createObject(name, &t);
    // The 4.0 picture shares the centre of the 4.8 board, leaving a rim of 0.4.
    badge.transform().localPosition = roof + glm::vec3(0, 5.6f, 0);
    auto& sr = badge.addComponent<engine::SpriteRenderer>();
    sr.sprite = "star";
    sr.size = {4.0f, 4.0f};
    sr.billboard = true;
    sr.color = glm::vec4(kNeon[(k + 1) % 4], 1.0f);
    attachDressing(badge, track::DressingDef{"badges", 0.0f, 1.0f, 0.0f});
  } else if (k % 3 == 0) {
    // A billboard turning on a mast on the roof.
    piece(rt, t, "RoofMast" + id, roof + glm::vec3(0, 1.75f, 0), {0.4f, 3.5f, 0.4f}, glow(pole, 0.0f));
    // Only the hub turns, carrying the board while the mast stands still. The board's lower edge
    // is at 4.9 - 1.3 = 3.6, just above the mast's top at 3.5.
    auto& hub = rt.createObject("RoofSpinner" + id, &t);
    hub.transform().localPosition = roof + glm::vec3(0, 4.9f, 0);
    auto& spin = hub.addComponent<Rotator>();
    spin.direction = {0, 1, 0};
    spin.speed = 0.8f + 0.25f * float(k % 4);
    piece(rt, hub.transform(), "RoofBoard" + id, {0, 0, 0}, {std::min(b.bSize.x * 0.9f, 7.0f), 2.6f, 0.3f},
          glow(kNeon[(k + 2) % 4], 0.55f, "stripes", {0.5f, 0.5f}));
  }

  // A news band running round the town's tallest tower, near its top.
  if (tallest) {
    // Half a unit wider than the tower both ways, so the band stands out 0.25 on each side instead
    // of lying in the wall.
    auto& band = piece(rt, t, "TowerTicker", {b.a.x, b.a.y - 2.5f, b.a.z}, {b.aSize.x + 0.5f, 1.6f, b.aSize.y + 0.5f},
                       glow({1.0f, 0.6f, 0.15f}, 0.8f, "arrows", {0.25f, 1.0f}));
    band.addComponent<ScrollTexture>().m_XValue = 0.35f;
  }
}

void dressRamp(engine::GameObject& ramp, float speed) { ramp.addComponent<ScrollTexture>().m_YValue = -speed; }

void dressJumpPark(engine::Runtime& rt, engine::GameObject& park, const std::vector<RampDef>& ramps) {
  auto& t = park.transform();
  // Beside every other kicker's lip, on the side away from its neighbour, a pole with a star sign turning on it.
  for (std::size_t i = 0; i < ramps.size(); i += 2) {
    const RampDef& r = ramps[i];
    const glm::quat face = glm::angleAxis(glm::radians(r.yawDeg), glm::vec3(0, 1, 0));
    // The offset is turned with the kicker. With width 6, length 10 and no yaw, the pole stands
    // 5.5 to the -x side and 4 forward of its centre.
    const glm::vec3 at =
        glm::vec3(r.at.x, 0.0f, r.at.y) + face * glm::vec3(-(r.width * 0.5f + 2.5f), 0, r.length * 0.4f);
    const std::string id = std::to_string(i);
    const float h = 6.0f;
    auto& pole = piece(rt, t, "ParkPole" + id, at + glm::vec3(0, h * 0.5f, 0), {0.3f, h, 0.3f},
                       glow({0.85f, 0.85f, 0.88f}, 0.0f, "stripes", {0.5f, 0.5f}));
    pole.addComponent<engine::BoxCollider>().size = {0.3f, h, 0.3f};
    // A separate object from the pole, so the Rotator does not turn the pole and its collider.
    auto& sign = rt.createObject("ParkSign" + id, &t);
    sign.transform().localPosition = at + glm::vec3(0, h + 1.0f, 0);
    auto& spin = sign.addComponent<Rotator>();
    spin.direction = {0, 1, 0};
    spin.speed = 2.0f;
    auto& star =
        piece(rt, sign.transform(), "ParkStar" + id, {0, 0, 0}, {2.0f, 2.0f, 0.2f}, glow({1.0f, 0.8f, 0.15f}, 0.7f));
    // An eighth of a turn stands the square on its corner. It is set on the child, as the Rotator
    // drives the parent.
    star.transform().localRotation = glm::angleAxis(glm::quarter_pi<float>(), glm::vec3(0, 0, 1));
  }
}

void dressArena(engine::Runtime& rt, engine::GameObject& arena, const ArenaDef& a) {
  auto& t = arena.transform();
  // Every fourth wall panel's stripes run round the ring.
  for (engine::Transform* ch : t.children()) {
    const std::string& n = ch->gameObject().name();
    // 9 is the length of "ArenaWall", so the panel's number follows: 2, 6, 10 and so on match. A
    // name with no number reads as 0 and is left alone.
    if (n.rfind("ArenaWall", 0) == 0 && std::atoi(n.c_str() + 9) % 4 == 2)
      ch->gameObject().addComponent<ScrollTexture>().m_XValue = 0.6f;
  }
  // Floodlight masts outside the wall between the gates: lamps that stutter, beacons that turn.
  for (int i = 0; i < 4; ++i) {
    const float ang = glm::quarter_pi<float>() + glm::half_pi<float>() * float(i);
    // Angle 0 points along +z. At radius 50 the first mast, at 45 degrees, stands about 38.9 from
    // the centre on both axes.
    const glm::vec2 at = a.centre + (a.radius + 5.0f) * glm::vec2(std::sin(ang), std::cos(ang));
    const std::string id = std::to_string(i);
    const float h = 16.0f;
    auto& mast = piece(rt, t, "FloodMast" + id, {at.x, h * 0.5f, at.y}, {0.8f, h, 0.8f}, glow({0.35f, 0.36f, 0.4f}, 0));
    mast.addComponent<engine::BoxCollider>().size = {0.8f, h, 0.8f};
    auto& head = rt.createObject("FloodHead" + id, &t);
    head.transform().localPosition = {at.x, h, at.y};
    // The same angle turns the head's +z outward, so the lamp at local z -0.5 sits on the side
    // facing the arena.
    head.transform().localRotation = glm::angleAxis(ang, glm::vec3(0, 1, 0));
    auto& lamp = piece(rt, head.transform(), "FloodLamp" + id, {0, 0, -0.5f}, {4.0f, 1.6f, 0.5f},
                       glow({1.0f, 0.96f, 0.82f}, 1.0f));
    // 2.3, 3.2, 4.1 and 5.0 for the four lamps, so they do not stutter in step.
    attachDressing(lamp, track::DressingDef{"flicker", 0.0f, 2.3f + 0.9f * float(i), 0.0f});
    auto& beacon = rt.createObject("FloodBeacon" + id, &t);
    beacon.transform().localPosition = {at.x, h + 1.4f, at.y};
    auto& spin = beacon.addComponent<Rotator>();
    spin.direction = {0, 1, 0};
    spin.speed = 3.0f;
    piece(rt, beacon.transform(), "BeaconArms" + id, {0, 0, 0}, {3.0f, 0.35f, 0.35f}, glow({1.0f, 0.2f, 0.1f}, 0.9f));
  }
}

// lo and hi are the map's corners in x and z. The two strips beyond the z edges run kOut past both
// ends and so fill the corners; the x strips only span the map's own depth. For a map from -100 to
// 100, the first strip is 3000 by 1400 and covers z 100 to 1500.
void buildFarGround(engine::Runtime& rt, engine::GameObject& map, glm::vec2 lo, glm::vec2 hi,
                    const track::LevelLook& look) {
  constexpr float kOut = 1400.0f;  // past the fog's end and the far clip from anywhere on the map
  auto& far = rt.createObject("FarGround", &map.transform());
  const glm::vec2 mid = (lo + hi) * 0.5f, size = hi - lo;
  struct Strip {
    glm::vec2 at, size;
  };
  const Strip strips[4] = {{{mid.x, hi.y + kOut * 0.5f}, {size.x + 2 * kOut, kOut}},
                           {{mid.x, lo.y - kOut * 0.5f}, {size.x + 2 * kOut, kOut}},
                           {{hi.x + kOut * 0.5f, mid.y}, {kOut, size.y}},
                           {{lo.x - kOut * 0.5f, mid.y}, {kOut, size.y}}};
  for (int i = 0; i < 4; ++i) {
    auto& s = rt.createObject("FarGround" + std::to_string(i), &far.transform());
    // Slightly below height 0, so ground laid at 0 wins where the two meet.
    s.transform().localPosition = {strips[i].at.x, -0.02f, strips[i].at.y};
    auto& r = s.addComponent<engine::MeshRenderer>();
    r.mesh = engine::makePlane(strips[i].size.x, strips[i].size.y);
    r.materials = {track::groundMaterial(look, 0.02f)};
    r.castShadows = false;
  }
}

}  // namespace game::freemap
