// "FreeMode": the open map (a hill road, a town, a jump park and a stunt
// arena on one wide ground), the gift places and the gift box template, the
// ten car templates, the chase camera, the shared driving controls with the
// nitro button, the countdown and the notice, reward and pause panels. All
// values come from assets/freemode.json.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SeededRandom.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConvexCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/vehicle/CarFactory.h"
#include "engine/vehicle/ChaseCamera.h"
#include "game/ads/BannerClearance.h"
#include "game/camera/ChaseClearance.h"
#include "game/camera/RearView.h"
#include "game/dressing/CarEffects.h"
#include "game/dressing/LevelDressing.h"
#include "game/dressing/Rotator.h"
#include "game/freedrive/FreeModeAutopilot.h"
#include "game/freedrive/FreeModeSettings.h"
#include "game/freedrive/GiftCollector.h"
#include "game/freedrive/freeModeController.h"
#include "game/garage/GarageCars.h"
#include "game/race/AdTimeFreeze.h"
#include "game/race/FocusPause.h"
#include "game/race/LevelAutopilot.h"
#include "game/race/LevelKeys.h"
#include "game/race/LevelTrack.h"
#include "game/race/NosRotator.h"
#include "game/race/RoadRecovery.h"
#include "game/replay/ReplayRecorder.h"
#include "game/scenes/DrivingCanvas.h"
#include "game/scenes/FreeModeDressing.h"
#include "game/scenes/FreeModePanels.h"
#include "game/scenes/LevelSceneParts.h"
#include "game/scenes/MenuKit.h"
#include "game/scenes/SceneBuilders.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/track/Track.h"

namespace game {

namespace {
using namespace ui;
using Ctl = freeModeController;

using levelscene::h;

glm::quat yaw(float deg) { return glm::angleAxis(glm::radians(deg), glm::vec3(0, 1, 0)); }

engine::Material mat(glm::vec3 colour, const char* texture = "", glm::vec2 scale = {1, 1}, float emission = 0.0f,
                     float alpha = 1.0f) {
  engine::Material m;
  m.color = colour;
  m.texture = texture;
  m.textureScale = scale;
  m.emission = emission;
  m.alpha = alpha;
  return m;
}

engine::MeshRenderer& look(engine::GameObject& o, engine::MeshRef mesh, std::vector<engine::Material> mats) {
  auto& r = o.addComponent<engine::MeshRenderer>();
  r.mesh = std::move(mesh);
  r.materials = std::move(mats);
  return r;
}

// A solid box standing on the ground (y = 0) at x, z.
engine::GameObject& block(engine::Runtime& rt, engine::Transform& parent, const std::string& name, glm::vec2 at,
                          glm::vec3 size, float yawDeg, const engine::Material& m) {
  auto& o = rt.createObject(name, &parent);
  o.transform().localPosition = {at.x, size.y * 0.5f, at.y};
  o.transform().localRotation = yaw(yawDeg);
  o.addComponent<engine::BoxCollider>().size = size;
  look(o, engine::makeBox(size), {m});
  return o;
}

// A kicker: rises along its heading from the ground to its height, with a solid wedge collider.
engine::GameObject& ramp(engine::Runtime& rt, engine::Transform& parent, const std::string& name, const RampDef& r,
                         glm::vec2 offset, const engine::Material& top, const engine::Material& side) {
  auto& o = rt.createObject(name, &parent);
  o.transform().localPosition = {r.at.x + offset.x, 0.0f, r.at.y + offset.y};
  o.transform().localRotation = yaw(r.yawDeg);
  auto& col = o.addComponent<engine::ConvexCollider>();
  const float w = r.width * 0.5f, d = r.length * 0.5f;
  for (float x : {-w, w}) {
    col.points.push_back({x, 0.0f, -d});
    col.points.push_back({x, 0.0f, d});
    col.points.push_back({x, r.height, d});
  }
  look(o, engine::makeWedge({r.width, r.height, r.length}), {top, side});
  return o;
}

// Adds a quad that faces `outward`, whatever order its corners come in.
void quadOut(engine::Mesh& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward) {
  glm::vec3 n = glm::cross(b - a, c - a);
  if (glm::dot(n, outward) < 0.0f) {
    std::swap(b, d);
    n = -n;
  }
  n = glm::normalize(n);
  const float u = glm::length(b - a), v = glm::length(d - a);
  m.addQuad(m.addVertex(a, n, {0, 0}), m.addVertex(b, n, {u, 0}), m.addVertex(c, n, {u, v}), m.addVertex(d, n, {0, v}));
}

// The hill under a raised road: an earth bank from the ground up to just below the road, with
// sloping sides and a shoulder either side, solid so a car that leaves the road lands on grass.
void buildEmbankment(engine::Runtime& rt, engine::GameObject& parent, const std::vector<track::TrackSample>& line,
                     const track::LevelLook& lk) {
  constexpr float kShoulder = 4.0f, kSlope = 1.6f, kBelowRoad = 0.3f;
  constexpr std::size_t kStep = 3;
  auto& bank = rt.createObject("HillBank", &parent.transform());
  engine::Mesh earth;
  struct Section {
    glm::vec3 bl, tl, tr, br;
  };
  auto section = [&](const track::TrackSample& s) {
    const glm::vec3 side = glm::normalize(glm::vec3(s.right.x, 0.0f, s.right.z));
    const float top = s.position.y - kBelowRoad, half = s.width * 0.5f + kShoulder;
    const glm::vec3 at{s.position.x, top, s.position.z}, ground{s.position.x, 0.0f, s.position.z};
    return Section{ground - side * (half + top * kSlope), at - side * half, at + side * half,
                   ground + side * (half + top * kSlope)};
  };
  int pieces = 0;
  for (std::size_t i = 0; i + kStep < line.size(); i += kStep) {
    const auto& s0 = line[i];
    const auto& s1 = line[std::min(i + kStep + 1, line.size() - 1)];  // a little overlap closes the bends
    if (s0.position.y - kBelowRoad < 0.1f && s1.position.y - kBelowRoad < 0.1f) continue;
    const Section a = section(s0), b = section(s1);
    const glm::vec3 up{0, 1, 0}, side = glm::normalize(glm::vec3(s0.right.x, 0.0f, s0.right.z));
    quadOut(earth, a.tl, a.tr, b.tr, b.tl, up);
    quadOut(earth, a.bl, a.tl, b.tl, b.bl, up - side);
    quadOut(earth, a.tr, a.br, b.br, b.tr, up + side);
    auto& solid = rt.createObject("HillBank" + std::to_string(pieces++), &bank.transform());
    auto& col = solid.addComponent<engine::ConvexCollider>();
    col.points = {a.bl, a.tl, a.tr, a.br, b.bl, b.tl, b.tr, b.br};
  }
  if (earth.positions.empty()) return;
  // A shade darker than the ground round it, so the hill reads as a slope.
  look(bank, std::make_shared<engine::Mesh>(std::move(earth)), {track::groundMaterial(lk, 0.1f, 0.88f)});
}

// Builds the road and its wide ground; returns the ground's x, z corners.
std::pair<glm::vec2, glm::vec2> buildHillRoad(engine::Runtime& rt, engine::GameObject& mapRoot,
                                              const track::LevelDef& def,
                                              std::vector<std::pair<glm::vec2, float>>& roadLine,
                                              std::vector<glm::vec4>& paved) {
  track::BuildHooks hooks;
  hooks.attachItem = [](engine::GameObject& o, const track::ItemDef& item) {
    if (item.kind == track::ItemKind::Nos) o.addComponent<NosRotator>();
  };
  // The map's own dressing moves; its items keep what the map gives them.
  track::BuildHooks dressing;
  dressing.attachDressing = attachDressing;
  auto& road = rt.createObject("HillRoad", &mapRoot.transform());
  track::BuiltLevel built = track::buildLevel(rt, def, road, dressing);
  // An open map has no finish: the builder's finish line and its camera mark go. Its roadside
  // props only look (a level keeps the car on the road); here the map plants solid ones instead.
  if (auto* f = built.finish.get()) rt.destroy(*f);
  if (auto* f = built.finishCameraPos.get()) rt.destroy(*f);
  if (auto* root = built.root.get())
    if (auto* props = root->transform().findChild("Scenery")) rt.destroy(props->gameObject());
  // Nothing grows on the road or on the slopes of its hill.
  for (std::size_t i = 0; i < built.centreLine.size(); i += 2) {
    const auto& p = built.centreLine[i];
    roadLine.push_back({{p.position.x, p.position.z}, p.width * 0.5f + 10.0f + std::max(0.0f, p.position.y) * 1.6f});
  }
  for (const auto& p : built.centreLine) paved.push_back({p.position, p.width * 0.5f + 0.8f});
  buildEmbankment(rt, road, built.centreLine, def.look);
  track::applyLook(rt, def.look);
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (const auto& p : built.centreLine) {
    lo = glm::min(lo, glm::vec2(p.position.x, p.position.z));
    hi = glm::max(hi, glm::vec2(p.position.x, p.position.z));
  }
  // The builder lays its ground 300 m beyond the road on every side.
  return {lo - glm::vec2(300.0f), hi + glm::vec2(300.0f)};
}

void buildTown(engine::Runtime& rt, engine::GameObject& mapRoot, const TownDef& t) {
  auto& town = rt.createObject("Town", &mapRoot.transform());
  const glm::vec3 tints[4] = {{0.82f, 0.72f, 0.6f}, {0.62f, 0.66f, 0.74f}, {0.85f, 0.55f, 0.42f}, {0.7f, 0.78f, 0.68f}};
  const float pitch = t.block + t.street;
  auto tallness = [](int c, int r) { return 8.0f + float((c * 5 + r * 11) % 5) * 5.0f; };
  glm::ivec2 tallest{0, 0};
  for (int c = 0; c < t.columns; ++c)
    for (int r = 0; r < t.rows; ++r)
      if (tallness(c, r) > tallness(tallest.x, tallest.y)) tallest = {c, r};
  int badges = 0;
  auto& plaza = rt.createObject("TownStreets", &town.transform());
  const float w = float(t.columns) * pitch + t.street, d = float(t.rows) * pitch + t.street;
  plaza.transform().localPosition = {t.origin.x + w * 0.5f - t.street, 0.02f, t.origin.y + d * 0.5f - t.street};
  look(plaza, engine::makePlane(w, d), {mat({0.45f, 0.46f, 0.5f}, "asphalt", {0.2f, 0.2f})});
  for (int c = 0; c < t.columns; ++c)
    for (int r = 0; r < t.rows; ++r) {
      const int k = (c * 7 + r * 3) % 4;
      // Each block holds two buildings of different heights, so the skyline reads as a town.
      const glm::vec2 corner{t.origin.x + float(c) * pitch, t.origin.y + float(r) * pitch};
      const float h1 = tallness(c, r), h2 = 6.0f + float((c * 3 + r * 7) % 4) * 4.0f;
      const std::string id = std::to_string(c) + "_" + std::to_string(r);
      freemap::Block dressed{c, r, corner, t.block};
      dressed.a = {corner.x + t.block * 0.3f, h1, corner.y + t.block * 0.5f};
      dressed.aSize = {t.block * 0.55f, t.block * 0.9f};
      dressed.b = {corner.x + t.block * 0.78f, h2, corner.y + t.block * 0.5f};
      dressed.bSize = {t.block * 0.38f, t.block * 0.7f};
      block(rt, town.transform(), "Building" + id + "a", {dressed.a.x, dressed.a.z},
            {dressed.aSize.x, h1, dressed.aSize.y}, 0, mat(tints[k], "concrete", {0.25f, 0.25f}));
      block(rt, town.transform(), "Building" + id + "b", {dressed.b.x, dressed.b.z},
            {dressed.bSize.x, h2, dressed.bSize.y}, 0, mat(tints[(k + 1) % 4], "grid", {0.3f, 0.3f}));
      freemap::dressBlock(rt, town, dressed, glm::ivec2(c, r) == tallest, badges);
      // A kerb around the block keeps the pavement apart from the street.
      auto& kerb = rt.createObject("Pavement" + id, &town.transform());
      kerb.transform().localPosition = {corner.x + t.block * 0.5f, 0.08f, corner.y + t.block * 0.5f};
      look(kerb, engine::makeBox({t.block + 2.0f, 0.16f, t.block + 2.0f}), {mat({0.7f, 0.7f, 0.68f}, "concrete")});
      // A street lamp on the block's corner and, on some blocks, a car parked at the kerb.
      auto& lamp = block(rt, town.transform(), "Lamp" + id, corner + glm::vec2(t.block + 1.5f, -1.5f),
                         {0.3f, 7.0f, 0.3f}, 0, mat({0.3f, 0.32f, 0.36f}));
      auto& head = rt.createObject("LampHead" + id, &lamp.transform());
      head.transform().localPosition = {0, 3.6f, 0};
      look(head, engine::makeBox({1.2f, 0.35f, 0.7f}), {mat({1.0f, 0.95f, 0.8f}, "", {1, 1}, 1.0f)});
      const auto& cars = garageCars(rt).cars;
      if ((c + r) % 2 == 0 && !cars.empty()) {
        const auto& spec = cars[std::size_t(c * 3 + r) % cars.size()];
        auto& parked = rt.createObject("ParkedCar" + id, &town.transform());
        parked.transform().localPosition = {corner.x + t.block + 3.0f, 0.0f, corner.y + t.block * 0.5f};
        parked.addComponent<engine::BoxCollider>().size = {spec.bodySize.x, 1.4f, spec.bodySize.z};
        parked.getComponent<engine::BoxCollider>()->center = {0, 0.7f, 0};
        auto& body = engine::buildParkedCar(rt, spec, &parked.transform());
        body.transform().localPosition = {0, engine::parkedCarLift(spec), 0};
      }
    }
}

void buildJumpPark(engine::Runtime& rt, engine::GameObject& mapRoot, const std::vector<RampDef>& ramps) {
  auto& park = rt.createObject("JumpPark", &mapRoot.transform());
  const auto top = mat({0.95f, 0.6f, 0.15f}, "arrows", {0.25f, 0.25f}, 0.1f);
  const auto side = mat({0.3f, 0.3f, 0.34f}, "stripes", {0.5f, 0.5f});
  for (std::size_t i = 0; i < ramps.size(); ++i)
    freemap::dressRamp(ramp(rt, park.transform(), "ParkRamp" + std::to_string(i), ramps[i], {0, 0}, top, side), 0.5f);
  freemap::dressJumpPark(rt, park, ramps);
}

void buildArena(engine::Runtime& rt, engine::GameObject& mapRoot, const ArenaDef& a) {
  auto& arena = rt.createObject("StuntArena", &mapRoot.transform());
  auto& floor = rt.createObject("ArenaFloor", &arena.transform());
  floor.transform().localPosition = {a.centre.x, 0.02f, a.centre.y};
  look(floor, engine::makePlane(a.radius * 2.0f, a.radius * 2.0f),
       {mat({0.6f, 0.6f, 0.64f}, "checker", {0.05f, 0.05f})});
  // A ring of wall panels with two gates on the side facing the hill road.
  const int panels = 32;
  const float panelLen = 2.0f * a.radius * std::tan(glm::pi<float>() / float(panels)) + 0.4f;
  for (int i = 0; i < panels; ++i) {
    if (i == 0 || i == panels / 2) continue;
    const float ang = glm::two_pi<float>() * float(i) / float(panels);
    const glm::vec2 at = a.centre + a.radius * glm::vec2(std::sin(ang), std::cos(ang));
    block(rt, arena.transform(), "ArenaWall" + std::to_string(i), at, {panelLen, a.wallHeight, 1.2f}, glm::degrees(ang),
          mat(i % 2 ? glm::vec3(0.9f, 0.15f, 0.12f) : glm::vec3(0.95f, 0.95f, 0.95f), "stripes"));
  }
  const auto top = mat({0.2f, 0.55f, 1.0f}, "arrows", {0.25f, 0.25f}, 0.15f);
  const auto side = mat({0.25f, 0.27f, 0.32f}, "concrete");
  for (std::size_t i = 0; i < a.ramps.size(); ++i)
    freemap::dressRamp(ramp(rt, arena.transform(), "ArenaRamp" + std::to_string(i), a.ramps[i], a.centre, top, side),
                       0.7f);
  freemap::dressArena(rt, arena, a);
}

// Where trees must not grow: the road, the areas and the spawn.
struct Keepout {
  std::vector<std::pair<glm::vec2, float>> roadLine;  // centre-line points and how far to keep from them
  std::vector<std::pair<glm::vec2, glm::vec2>> rects;
  std::vector<std::pair<glm::vec2, float>> circles;
  bool clear(glm::vec2 p) const {
    for (const auto& [c, r] : roadLine)
      if (glm::length(p - c) < r) return false;
    for (const auto& [lo, hi] : rects)
      if (p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y) return false;
    for (const auto& [c, r] : circles)
      if (glm::length(p - c) < r) return false;
    return true;
  }
};

// Meadows of other shades and bare earth on the open ground, so its long stretches between the areas
// do not all look alike. They only look, flush on the ground and clear of the road and the areas.
void buildMeadows(engine::Runtime& rt, engine::GameObject& mapRoot, const Keepout& keep, glm::vec2 lo, glm::vec2 hi,
                  const track::LevelLook& lk) {
  auto& fields = rt.createObject("Meadows", &mapRoot.transform());
  engine::SeededRandom rnd(4211u);
  engine::Mesh patches[3];
  const auto slab = engine::makePlane(1.0f, 1.0f);
  for (int i = 0, placed = 0; i < 400 && placed < 70; ++i) {
    const glm::vec2 p = lo + glm::vec2(rnd(), rnd()) * (hi - lo), size{18.0f + rnd() * 42.0f, 14.0f + rnd() * 36.0f};
    const float turn = rnd() * 3.0f;
    bool clear = keep.clear(p);
    for (float sx : {-0.5f, 0.5f})
      for (float sz : {-0.5f, 0.5f})
        clear = clear && keep.clear(p + glm::vec2(glm::rotate(glm::mat4(1.0f), turn, {0, 1, 0}) *
                                                  glm::vec4(sx * size.x, 0, sz * size.y, 1)));
    if (!clear) continue;
    const glm::mat4 at = glm::rotate(glm::translate(glm::mat4(1.0f), {p.x, 0.015f, p.y}), turn, {0, 1, 0});
    patches[placed++ % 3].append(*slab, glm::scale(at, {size.x, 1.0f, size.y}));
  }
  const glm::vec3 shades[3] = {lk.ground * 0.78f, glm::min(lk.ground * 1.18f, glm::vec3(1.0f)),
                               glm::mix(lk.ground, glm::vec3(0.62f, 0.5f, 0.34f), 0.55f)};
  for (int k = 0; k < 3; ++k) {
    if (patches[k].positions.empty()) continue;
    auto& o = rt.createObject("Meadow" + std::to_string(k), &fields.transform());
    auto& r = look(o, std::make_shared<engine::Mesh>(std::move(patches[k])), {track::groundMaterial(lk, 0.05f)});
    r.materials[0].color = shades[k];
    r.castShadows = false;
  }
}

void buildTrees(engine::Runtime& rt, engine::GameObject& mapRoot, const Keepout& keep, glm::vec2 lo, glm::vec2 hi,
                int wanted) {
  auto& grove = rt.createObject("Trees", &mapRoot.transform());
  engine::SeededRandom rnd(977u);
  engine::Mesh trunks, crowns;
  const auto cyl = engine::makeCylinder(1.0f, 1.0f, 8);
  for (int i = 0, placed = 0; i < wanted * 6 && placed < wanted; ++i) {
    // Groves: most trees stand near the one before, so the open ground keeps room to drive.
    glm::vec2 p = lo + glm::vec2(rnd(), rnd()) * (hi - lo);
    if (!keep.clear(p)) continue;
    const float k = 0.8f + rnd() * 0.8f;
    const glm::mat4 at = glm::translate(glm::mat4(1.0f), {p.x, 0.0f, p.y});
    trunks.append(*cyl, glm::scale(glm::translate(at, {0, 1.4f * k, 0}), {0.35f * k, 2.8f * k, 0.35f * k}));
    crowns.append(*cyl, glm::scale(glm::translate(at, {0, 4.2f * k, 0}), {2.0f * k, 3.8f * k, 2.0f * k}));
    auto& solid = rt.createObject("Tree" + std::to_string(placed), &grove.transform());
    solid.transform().localPosition = {p.x, 1.5f * k, p.y};
    solid.addComponent<engine::BoxCollider>().size = {0.8f * k, 3.0f * k, 0.8f * k};
    // The crown is solid too: the driving camera keeps out of what it can hit, and a jump meets it.
    auto& crown = rt.createObject("TreeCrown" + std::to_string(placed), &solid.transform());
    crown.transform().localPosition = {0, 2.7f * k, 0};
    crown.addComponent<engine::BoxCollider>().size = {2.8f * k, 3.8f * k, 2.8f * k};
    ++placed;
  }
  auto& trunkLook = rt.createObject("TreeTrunks", &grove.transform());
  look(trunkLook, std::make_shared<engine::Mesh>(std::move(trunks)), {mat({0.4f, 0.28f, 0.18f})});
  auto& crownLook = rt.createObject("TreeCrowns", &grove.transform());
  look(crownLook, std::make_shared<engine::Mesh>(std::move(crowns)), {mat({0.22f, 0.52f, 0.24f})});
}

// The edge of the world: low walls around the ground so nobody drives off it.
void buildBoundary(engine::Runtime& rt, engine::GameObject& mapRoot, glm::vec2 lo, glm::vec2 hi) {
  auto& edge = rt.createObject("MapEdge", &mapRoot.transform());
  const auto m = mat({0.85f, 0.85f, 0.88f}, "stripes", {0.5f, 0.5f});
  const glm::vec2 mid = (lo + hi) * 0.5f, size = hi - lo;
  block(rt, edge.transform(), "EdgeNorth", {mid.x, hi.y}, {size.x, 3, 2}, 0, m);
  block(rt, edge.transform(), "EdgeSouth", {mid.x, lo.y}, {size.x, 3, 2}, 0, m);
  block(rt, edge.transform(), "EdgeEast", {hi.x, mid.y}, {2, 3, size.y}, 0, m);
  block(rt, edge.transform(), "EdgeWest", {lo.x, mid.y}, {2, 3, size.y}, 0, m);
}

engine::Template giftTemplate() {
  return {"GiftBox", [](engine::Runtime& rt) -> engine::GameObject& {
            auto& box = rt.createObject("GiftBox");
            box.setTag("Gift");
            auto& col = box.addComponent<engine::BoxCollider>();
            col.isTrigger = true;
            col.size = {3.0f, 3.0f, 3.0f};
            col.center = {0, 1.5f, 0};
            box.addComponent<GiftCollector>();
            // The box turns slowly and a beam over it shows where it stands from far away.
            auto& spin = rt.createObject("GiftLook", &box.transform());
            spin.transform().localPosition = {0, 1.0f, 0};
            spin.addComponent<Rotator>().speed = 1.0f;
            look(spin, engine::makeBox({1.6f, 1.6f, 1.6f}), {mat({0.85f, 0.12f, 0.3f}, "", {1, 1}, 0.25f)});
            auto& ribbon = rt.createObject("GiftRibbon", &spin.transform());
            look(ribbon, engine::makeBox({0.35f, 1.68f, 1.68f}), {mat({1.0f, 0.82f, 0.2f}, "", {1, 1}, 0.4f)});
            auto& ribbon2 = rt.createObject("GiftRibbon2", &spin.transform());
            look(ribbon2, engine::makeBox({1.68f, 1.68f, 0.35f}), {mat({1.0f, 0.82f, 0.2f}, "", {1, 1}, 0.4f)});
            auto& beam = rt.createObject("GiftBeam", &box.transform());
            beam.transform().localPosition = {0, 20.0f, 0};
            look(beam, engine::makeCylinder(0.6f, 40.0f, 12), {mat({1.0f, 0.85f, 0.3f}, "", {1, 1}, 1.0f, 0.35f)});
            return box;
          }};
}

// What the map is when its file cannot be used: one straight with three gift places on it.
FreeModeSettings fallbackSettings() {
  FreeModeSettings s;
  s.source = "(built-in)";
  s.countdowns = {30, 45, 60};
  s.coins = {100, 250, 500};
  s.stars = {1, 2, 3};
  s.score = {100, 200, 300};
  s.giftPlaces = {{"Straight", {0, 0.4f, 80}, 0, {}},
                  {"Straight far", {0, 0.4f, 160}, 90, {}},
                  {"Straight end", {0, 0.4f, 240}, 180, {}}};
  s.skies = {0, 1, 3, 4, 2};
  s.hillRoad.file = "(built-in)";
  s.hillRoad.name = "Free Road";
  track::PieceDef straight;
  straight.length = 320.0f;
  s.hillRoad.pieces = {straight};
  s.hillRoad.spawnAt = 8.0f;
  s.hillRoad.finishAt = 300.0f;
  s.town.columns = 0;
  s.town.rows = 0;
  s.arena.radius = 0.0f;
  return s;
}

engine::AudioSource& audio(engine::GameObject& o, const char* clip, bool loop = false) {
  auto& a = o.addComponent<engine::AudioSource>();
  if (auto* clips = o.runtime().service<engine::AudioClips>()) a.clip = clips->get(clip);
  a.loop = loop;
  return a;
}

// The road, the town's streets, the arena's floor and the kickers: the car throws dust everywhere else.
void pavedGround(engine::GameObject& map, const FreeModeSettings& s, std::vector<glm::vec4> road) {
  struct Paved {
    std::vector<glm::vec4> road;  // x, y, z of the centre line and its half width
    glm::vec2 townLo{1e9f}, townHi{-1e9f};
    std::vector<glm::vec3> discs;  // x, z and radius
  } p;
  p.road = std::move(road);
  if (s.town.columns > 0 && s.town.rows > 0) {
    const float pitch = s.town.block + s.town.street;
    p.townLo = s.town.origin - glm::vec2(s.town.street);
    p.townHi = s.town.origin + glm::vec2(float(s.town.columns), float(s.town.rows)) * pitch;
  }
  if (s.arena.radius > 0.0f) p.discs.push_back({s.arena.centre, s.arena.radius});
  for (const RampDef& r : s.jumpPark) p.discs.push_back({r.at, r.length * 0.5f + 1.0f});
  map.addComponent<MapRoads>().paved = [p](const glm::vec3& at) {
    const glm::vec2 xz{at.x, at.z};
    if (xz.x > p.townLo.x && xz.x < p.townHi.x && xz.y > p.townLo.y && xz.y < p.townHi.y) return true;
    for (const glm::vec3& d : p.discs)
      if (glm::length(xz - glm::vec2(d.x, d.y)) < d.z) return true;
    for (const glm::vec4& c : p.road)
      if (std::fabs(at.y - c.y) < 3.0f && glm::length(xz - glm::vec2(c.x, c.z)) < c.w) return true;
    return false;
  };
}

// The app's asset folder (--assets) unless a run names the file itself.
std::filesystem::path mapPath(engine::Runtime& rt) {
  const FreeModeFile* f = rt.service<FreeModeFile>();
  const LevelFiles* assets = rt.service<LevelFiles>();
  return f ? f->path : assets ? assets->assetDir / "freemode.json" : freeModeFilePath();
}

FreeModeSettings readSettings(engine::Runtime& rt) {
  const auto path = mapPath(rt);
  try {
    return loadFreeModeFile(path);
  } catch (const FreeModeFileError& e) {
    engine::logError("free mode: ", e.what(), "; driving the built-in map instead");
    return fallbackSettings();
  }
}
// The areas, then what grows round them and the walls: meadows and trees keep off the areas and
// the ways to the gift places.
void buildMap(engine::Runtime& rt, engine::GameObject& map, const FreeModeSettings& s) {
  Keepout keep;
  std::vector<glm::vec4> pavedRoad;
  const auto [groundLo, groundHi] = buildHillRoad(rt, map, s.hillRoad, keep.roadLine, pavedRoad);
  if (s.town.columns > 0 && s.town.rows > 0) {
    buildTown(rt, map, s.town);
    const float pitch = s.town.block + s.town.street;
    keep.rects.push_back({s.town.origin - glm::vec2(s.town.street),
                          s.town.origin + glm::vec2(float(s.town.columns), float(s.town.rows)) * pitch});
  }
  buildJumpPark(rt, map, s.jumpPark);
  for (const RampDef& r : s.jumpPark) keep.circles.push_back({r.at, r.length + 14.0f});
  if (s.arena.radius > 0.0f) {
    buildArena(rt, map, s.arena);
    keep.circles.push_back({s.arena.centre, s.arena.radius + 12.0f});
  }
  for (const GiftPlace& g : s.giftPlaces) {
    keep.circles.push_back({{g.position.x, g.position.z}, 10.0f});
    // The way from the spawn to each place stays open, so the places can be reached.
    std::vector<glm::vec2> way = g.route;
    way.push_back({g.position.x, g.position.z});
    for (std::size_t i = 1; i < way.size(); ++i)
      for (float d = 0.0f, len = glm::length(way[i] - way[i - 1]); d <= len; d += 4.0f)
        keep.circles.push_back({way[i - 1] + (way[i] - way[i - 1]) * (len > 0.0f ? d / len : 0.0f), 8.0f});
  }
  buildMeadows(rt, map, keep, groundLo + glm::vec2(30.0f), groundHi - glm::vec2(30.0f), s.hillRoad.look);
  buildTrees(rt, map, keep, groundLo + glm::vec2(20.0f), groundHi - glm::vec2(20.0f), s.trees);
  pavedGround(map, s, std::move(pavedRoad));
  buildBoundary(rt, map, groundLo + glm::vec2(10.0f), groundHi - glm::vec2(10.0f));
  freemap::buildFarGround(rt, map, groundLo, groundHi, s.hillRoad.look);
}

// The chase camera and the shared driving controls, without what an open map has no use for.
void buildCameraAndControls(engine::Runtime& rt, Ctl& ctl) {
  auto& vroc = rt.createObject("vrocCamera");
  vroc.addComponent<engine::Camera>().fieldOfView = 60.0f;
  auto& chase = vroc.addComponent<engine::ChaseCamera>();
  vroc.addComponent<ChaseClearance>().chase = engine::handleTo(&chase);  // after the chase: it corrects its place
  ctl.vrocCamera = h(vroc);
  buildRearCamera(rt, chase);

  const DrivingCanvas dc = buildDrivingCanvas(rt, menukit::dispatch(ctl));
  ctl.tildaybtn = dc.tildaybtn;
  ctl.steeringbtn = dc.steeringbtn;
  ctl.LRbtn = dc.LRbtn;
  ctl.speedText = dc.speedText;
  // No lap timer, coin count or track map on an open map; no wheel scheme here either.
  if (auto* o = dc.hudTop.get()) o->setActive(false);
  if (auto* o = dc.map.get()) o->setActive(false);
  if (auto* o = dc.steeringbtn.get()) o->setActive(false);
  // Unlimited nitro: the gauge stays out of sight.
  if (auto* o = rt.findIncludingInactive("fillBg")) o->setActive(false);
}
}  // namespace

void buildFreeModeScene(engine::Runtime& rt) {
  if (!rt.service<engine::PhysicsWorld>()) engine::PhysicsWorld::install(rt);
  const FreeModeSettings s = readSettings(rt);

  auto& ctlObj = rt.createObject("freeModeController");
  auto& ctl = ctlObj.addComponent<Ctl>();
  ctlObj.addComponent<LevelKeys>();
  ctlObj.addComponent<FocusPause>();
  // The map's one wide ground lies at y = 0, walled round: under it is off the world.
  ctlObj.addComponent<RoadRecovery>().floorY = -6.0f;
  ctlObj.addComponent<AdTimeFreeze>();
  if (auto* ap = rt.service<RaceAutopilot>(); ap && ap->on) {
    auto& pilot = ctlObj.addComponent<FreeModeAutopilot>();
    for (const GiftPlace& g : s.giftPlaces) pilot.routes.push_back(g.route);
  }
  replay::beginRun(rt, replay::freeRunInfo(mapPath(rt)), ctlObj);
  auto& music = rt.createObject("bg");
  auto& tune = audio(music, "levelMusic", true);
  tune.playOnAwake = true;
  tune.setVolume(prefs(rt).get(keys::Music));

  // The map. The hill road's ground spreads far around it and carries the other areas.
  auto& map = rt.createObject("FreeMap");
  buildMap(rt, map, s);

  for (std::size_t i = 0; i < s.giftPlaces.size(); ++i) {
    auto& g = rt.createObject("GiftPos" + std::to_string(i), &map.transform());
    g.transform().localPosition = s.giftPlaces[i].position;
    g.transform().localRotation = yaw(s.giftPlaces[i].yawDeg);
    ctl.giftPos.push_back(h(g));
  }
  ctl.giftApearTime = s.countdowns;
  ctl.coins = s.coins;
  ctl.stars = s.stars;
  ctl.scors = s.score;
  ctl.skyboxes = s.skies;
  // The sky drawn brings its fog, sun and horizon, as in the levels.
  ctl.useSky = [&rt, look = s.hillRoad.look](int sky) { track::applyLook(rt, look, sky); };
  ctl.giftBox = giftTemplate();
  for (const auto& spec : garageCars(rt).cars) ctl.vehicals.push_back(playerCarTemplate(spec));

  buildCameraAndControls(rt, ctl);
  freemode::buildPanels(rt, ctl);
}

}  // namespace game
