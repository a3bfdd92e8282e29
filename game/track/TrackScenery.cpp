// The level's ground and its dressing: the ground under a GT track (an island
// in the sea on the coast), the far ground, cloud deck and fall volume under a
// sky track, and the theme's roadside props placed clear of the road.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include <glm/gtc/constants.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/SeededRandom.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Meshes.h"
#include "engine/render/SpriteRenderer.h"
#include "game/track/TrackBuildKit.h"

namespace game::track::build {

namespace {
// The grass texture carries its own green (about this on average): dividing it out
// lets the level's ground colour show, so two grassy levels need not look alike.
const glm::vec3 kGrassMean{0.325f, 0.74f, 0.23f};

bool grassy(const LevelLook& lk) { return lk.scenery == "trees" || lk.scenery == "coast" || lk.scenery == "clouds"; }

Material groundMat(const LevelLook& lk, glm::vec3 colour, float texScale) {
  if (!grassy(lk)) return mat(colour, "concrete", {texScale, texScale});
  return mat(glm::clamp(colour / kGrassMean, glm::vec3(0.0f), glm::vec3(3.0f)), "grass", {texScale, texScale});
}

// Keeps the fog ring centred on the camera whose picture is on top, its top edge at the camera's
// height (the horizon), so whatever the far clip cuts off lies behind fully fogged ring.
struct HorizonFollow : engine::Behaviour {
  void lateUpdate() override {
    const engine::Camera* best = nullptr;
    for (auto* c : runtime().findObjectsOfType<engine::Camera>())
      if (c->enabled && (!best || c->depth >= best->depth)) best = c;
    if (best) gameObject().transform().setPosition(best->transform().drawPosition());
  }
};

// How bright the fog is: dark-sky levels get dark clouds and lit windows.
float brightness(glm::vec3 c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }
}  // namespace

// A prop beside a sky road would hang in the air: it stands on a column down to the far ground,
// as the road itself does. On the road, or on the ground of a GT track, it needs nothing.
void standOnSomething(Ctx& c, GameObject& prop, const TrackSample& s, float offset) {
  if (c.L.mode != Mode::Stunt || std::fabs(offset) < s.width * 0.5f) return;
  const float h = prop.transform().position().y;
  if (h < 4.0f) return;
  c.look(prop, "PropColumn", engine::makeBox({1.0f, 1.0f, 1.0f}),
         {mat(c.L.look.edge * 0.6f, "concrete", {0.5f, 0.05f})}, {0, -h * 0.5f, 0})
      .transform()
      .localScale = {1.4f, h, 1.4f};
}

void buildGround(Ctx& c, glm::vec3 lo, glm::vec3 hi) {
  glm::vec3 mid = (lo + hi) * 0.5f;
  glm::vec3 size = hi - lo + glm::vec3(600.0f, 0.0f, 600.0f);
  const LevelLook& lk = c.L.look;
  if (c.L.mode == Mode::GT) {
    GameObject& g = c.object("Ground", {mid.x, -0.5f, mid.z});
    g.addComponent<engine::BoxCollider>().size = {size.x, 1.0f, size.z};
    if (lk.scenery == "coast") {
      // An island: grass round the track, a beach, then the sea out to the horizon.
      glm::vec3 island = hi - lo + glm::vec3(150.0f, 0.0f, 150.0f);
      c.look(g, "GroundLook", engine::makePlane(island.x, island.z), {groundMat(lk, lk.ground, 0.08f)}, {0, 0.5f, 0});
      c.look(g, "Beach", engine::makePlane(island.x + 60.0f, island.z + 60.0f),
             {mat({0.86f, 0.78f, 0.58f}, "concrete", {0.06f, 0.06f})}, {0, 0.42f, 0});
      c.look(g, "Sea", engine::makePlane(size.x + 1600.0f, size.z + 1600.0f), {waterMat()}, {0, 0.1f, 0});
    } else {
      c.look(g, "GroundLook", engine::makePlane(size.x, size.z), {groundMat(lk, lk.ground, 0.08f)}, {0, 0.5f, 0});
    }
  } else {
    // The far ground of a sky track only looks: what a falling car meets first is the gameover volume.
    GameObject& g = c.object("FarGround", {mid.x, 0.0f, mid.z});
    c.look(g, "FarGroundLook", engine::makePlane(size.x * 2, size.z * 2), {groundMat(lk, lk.ground, 0.02f)});
    // Fields of other shades down there give the drop a scale.
    auto rnd = engine::SeededRandom::fromName(c.L.name);
    Mesh fields[3];
    MeshRef slab = engine::makeBox({1, 1, 1});
    for (int i = 0; i < 90; ++i) {
      glm::vec3 p{lo.x - 250.0f + rnd() * (hi.x - lo.x + 500.0f), 0.3f, lo.z - 250.0f + rnd() * (hi.z - lo.z + 500.0f)};
      glm::mat4 t = glm::rotate(glm::translate(glm::mat4(1.0f), p), rnd() * 1.5f, kUp);
      fields[i % 3].append(*slab, glm::scale(t, {30.0f + rnd() * 70.0f, 0.4f, 30.0f + rnd() * 60.0f}));
    }
    const glm::vec3 shades[3] = {lk.ground * 0.72f, glm::min(lk.ground * 1.25f, glm::vec3(1.0f)),
                                 glm::mix(lk.ground, glm::vec3(0.75f, 0.68f, 0.4f), 0.35f)};
    for (int k = 0; k < 3; ++k)
      c.look(g, "Fields" + std::to_string(k), std::make_shared<Mesh>(std::move(fields[k])),
             {groundMat(lk, shades[k], 0.05f)});
    GameObject& over = c.object("FallZone", {mid.x, lo.y - 18.0f, mid.z});
    over.setTag(ids::kGameoverTag);
    auto& col = over.addComponent<engine::BoxCollider>();
    col.isTrigger = true;
    col.size = {size.x, 10.0f, size.z};
    // Hooks may keep the item they are given: this one lives as long as the program.
    static const ItemDef fall = [] {
      ItemDef d;
      d.kind = ItemKind::Crash;
      d.side = "below";
      return d;
    }();
    c.attach(over, fall);
  }
}

namespace {

// What the theme's props are made of, gathered into one mesh each.
struct ThemeMeshes {
  Mesh trunks, crowns, blocks, windows, rocks, glow;
};

// Whether a prop at `p` stands at least `margin` clear of the road's edge everywhere.
bool clearOfRoad(const Ctx& c, glm::vec3 p, float margin) {
  for (std::size_t i = 0; i < c.lay.samples.size(); i += 2) {
    const LayoutSample& s = c.lay.samples[i];
    glm::vec2 d{p.x - s.position.x, p.z - s.position.z};
    if (glm::length(d) < s.width * 0.5f + margin) return false;
  }
  return true;
}

// The theme's props near the road (or, under a sky track, far below it).
void themeProps(Ctx& c, engine::SeededRandom& rnd, ThemeMeshes& m, const MeshRef& box, const MeshRef& cyl) {
  const LevelLook& lk = c.L.look;
  const std::string& theme = lk.scenery;
  Mesh &trunks = m.trunks, &crowns = m.crowns, &blocks = m.blocks, &windows = m.windows, &rocks = m.rocks;
  const bool sky = c.L.mode == Mode::Stunt;
  // Seen from a sky track the ground is a hundred metres and more away: props that read from there.
  const float far = sky ? 3.0f : 1.0f;
  int wanted = int(std::clamp(c.lay.length / 8.0f, 60.0f, 260.0f));
  for (int i = 0, placed = 0; i < wanted * 4 && placed < wanted; ++i) {
    // Near the road first: pick a point along the line and step out to one side.
    TrackSample s = c.at(rnd() * c.lay.length);
    float side = rnd() < 0.5f ? -1.0f : 1.0f;
    float out = s.width * 0.5f + 10.0f + rnd() * 70.0f;
    glm::vec3 p = s.position + glm::normalize(glm::vec3(s.right.x, 0, s.right.z)) * (side * out);
    p.y = 0.0f;
    if (sky) {
      // Far below a sky track: islands and cloud banks, not roadside props.
      p += glm::vec3(rnd() - 0.5f, 0, rnd() - 0.5f) * 160.0f;
    }
    if (!clearOfRoad(c, p, 8.0f)) continue;
    ++placed;
    float k = (0.7f + rnd() * 0.8f) * far;
    glm::mat4 T = glm::translate(glm::mat4(1.0f), p);
    if (theme == "coast") {
      // Palms: a tall thin trunk under a flat crown.
      trunks.append(*cyl, glm::scale(glm::translate(T, {0, 2.6f * k, 0}), {0.22f * k, 5.2f * k, 0.22f * k}));
      crowns.append(*cyl, glm::scale(glm::translate(T, {0, 5.4f * k, 0}), {2.6f * k, 0.9f * k, 2.6f * k}));
    } else if (theme == "trees" || theme == "snow") {
      trunks.append(*cyl, glm::scale(glm::translate(T, {0, 1.2f * k, 0}), {0.3f * k, 2.4f * k, 0.3f * k}));
      crowns.append(*cyl, glm::scale(glm::translate(T, {0, 3.6f * k, 0}), {1.8f * k, 3.4f * k, 1.8f * k}));
    } else if (theme == "city" || theme == "neon") {
      float h = (8.0f + rnd() * 40.0f) * (sky ? 1.6f : 1.0f), w = 6.0f + rnd() * 10.0f;
      blocks.append(*box, glm::scale(glm::translate(T, {0, h * 0.5f, 0}), {w, h, w}));
      windows.append(*box, glm::scale(glm::translate(T, {0, h * 0.55f, 0}), {w + 0.1f, h * 0.08f, w + 0.1f}));
      if (h > 30.0f)
        windows.append(*box, glm::scale(glm::translate(T, {0, h * 0.8f, 0}), {w + 0.1f, h * 0.05f, w + 0.1f}));
    } else if (theme == "desert") {
      // Low rocks, and now and then a mesa standing tall.
      float tall = rnd() < 0.2f ? 2.6f : 1.0f;
      rocks.append(
          *box, glm::scale(glm::rotate(glm::translate(T, {0, 1.5f * k * tall, 0}), rnd() * 3.0f, kUp),
                           {5 * k * (tall > 1.0f ? 1.8f : 1.0f), 3 * k * tall, 4 * k * (tall > 1.0f ? 1.6f : 1.0f)}));
      if (rnd() < 0.4f) trunks.append(*cyl, glm::scale(glm::translate(T, {3, 2.0f, 0}), {0.4f, 4.0f, 0.4f}));
    } else if (theme == "clouds") {
      // Islands far down: broad and flat, not blocks under the road.
      if (rnd() < 0.4f) rocks.append(*box, glm::scale(glm::translate(T, {0, 2 * k, 0}), {16 * k, 4 * k, 12 * k}));
    }
  }
}

// A sky track flies over a deck of cloud: puffs well below the road, thick on cloud levels.
void cloudDeck(Ctx& c, engine::SeededRandom& rnd, Mesh& glow, const MeshRef& box) {
  const std::string& theme = c.L.look.scenery;
  float lowestRoad = 1e9f;
  for (const LayoutSample& r : c.lay.samples) lowestRoad = std::min(lowestRoad, r.position.y);
  int puffs = int(std::clamp(c.lay.length / (theme == "clouds" ? 14.0f : 28.0f), 24.0f, 160.0f));
  for (int i = 0; i < puffs; ++i) {
    TrackSample s = c.at(rnd() * c.lay.length);
    float side = rnd() < 0.5f ? -1.0f : 1.0f;
    glm::vec3 p = s.position + glm::normalize(glm::vec3(s.right.x, 0, s.right.z)) * (side * (rnd() * 150.0f));
    p += glm::vec3(rnd() - 0.5f, 0, rnd() - 0.5f) * 80.0f;
    p.y = s.position.y * (0.35f + 0.35f * rnd());
    float k = 0.8f + rnd() * 1.2f;
    // Never up to the road, wherever the road runs lowest: a puff is up to 6 k tall.
    p.y = std::min(p.y, lowestRoad - 15.0f - 6.0f * k);
    glm::mat4 C = glm::rotate(glm::translate(glm::mat4(1.0f), p), rnd() * 3.0f, kUp);
    glow.append(*box, glm::scale(C, {26 * k, 5 * k, 18 * k}));
    glow.append(*box, glm::scale(glm::translate(C, {9 * k, 2.5f * k, 3 * k}), {14 * k, 6 * k, 12 * k}));
    glow.append(*box, glm::scale(glm::translate(C, {-10 * k, 1.5f * k, -4 * k}), {12 * k, 4 * k, 10 * k}));
  }
}

void putMesh(Ctx& c, GameObject& holder, const char* name, Mesh& m, Material mt) {
  if (!m.positions.empty()) c.look(holder, name, std::make_shared<Mesh>(std::move(m)), {mt});
}

// The theme's meshes under "Scenery", each in its material.
void putThemeMeshes(Ctx& c, GameObject& holder, ThemeMeshes& m) {
  const LevelLook& lk = c.L.look;
  const std::string& theme = lk.scenery;
  const bool dark = brightness(lk.fogColor) < 0.3f;
  auto put = [&](const char* name, Mesh& mesh, Material mt) { putMesh(c, holder, name, mesh, mt); };
  Mesh &trunks = m.trunks, &crowns = m.crowns, &blocks = m.blocks, &windows = m.windows, &rocks = m.rocks,
       &glow = m.glow;
  bool snow = theme == "snow";
  put("Trunks", trunks,
      mat(theme == "desert"  ? glm::vec3(0.35f, 0.55f, 0.3f)
          : theme == "coast" ? glm::vec3(0.55f, 0.42f, 0.28f)
                             : glm::vec3(0.4f, 0.28f, 0.18f)));
  put("Crowns", crowns,
      mat(snow               ? glm::vec3(0.92f, 0.95f, 1.0f)
          : theme == "coast" ? glm::vec3(0.25f, 0.6f, 0.3f)
                             : glm::mix(glm::vec3(0.2f, 0.5f, 0.22f), lk.ground, 0.3f)));
  put("Buildings", blocks,
      mat(theme == "neon" ? glm::vec3(0.12f, 0.1f, 0.2f)
          : dark          ? glm::vec3(0.3f, 0.32f, 0.38f)
                          : glm::vec3(0.6f, 0.62f, 0.66f),
          "concrete", {0.1f, 0.1f}));
  put("Windows", windows,
      mat(theme == "neon" ? lk.kerbA : glm::vec3(0.95f, 0.85f, 0.5f), "grid", {0.5f, 0.5f}, dark ? 1.0f : 0.8f));
  // Desert rock takes the colour of its sand; islands in the clouds are green-brown.
  put("Rocks", rocks,
      mat(theme == "clouds" ? glm::vec3(0.42f, 0.48f, 0.3f)
                            : glm::mix(lk.ground * 0.88f, glm::vec3(0.72f, 0.5f, 0.34f), 0.3f),
          // A little glow, so the faces turned from the sun are rock, not holes.
          "concrete", {0.2f, 0.2f}, 0.2f));
  {
    Material cloud =
        mat(dark ? glm::mix(lk.fogColor, glm::vec3(1.0f), 0.18f) : glm::mix(glm::vec3(1.0f), lk.fogColor, 0.25f), "",
            {1, 1}, dark ? 0.3f : 0.75f);
    cloud.alpha = 0.85f;
    put("Clouds", glow, cloud);
  }
}

// After dark the road must still read at speed: lamps along it and glowing studs on both edges.
void nightLights(Ctx& c, GameObject& holder, const MeshRef& box) {
  const LevelLook& lk = c.L.look;
  auto put = [&](const char* name, Mesh& mesh, Material mt) { putMesh(c, holder, name, mesh, mt); };
  Mesh poles, heads, studs;
  MeshRef stud = engine::makeBox({0.3f, 0.08f, 0.6f});
  float lastLamp = -1e9f;
  int lampSide = 1;
  for (const PieceSpan& span : c.lay.spans) {
    if (span.kind == PieceKind::Gap || span.kind == PieceKind::Loop || span.kind == PieceKind::Platform) continue;
    for (float d = span.start + 2.0f; d < span.end - 1.0f; d += 8.0f) {
      TrackSample t = c.at(d);
      glm::mat4 R = glm::mat4_cast(facing(t));
      for (float side : {-1.0f, 1.0f})
        studs.append(*stud, glm::translate(glm::mat4(1.0f),
                                           t.position + t.right * (side * (t.width * 0.5f - 0.5f)) + t.up * 0.05f) *
                                R);
      if (d - lastLamp < 36.0f) continue;
      lastLamp = d;
      lampSide = -lampSide;
      glm::vec3 base =
          t.position + glm::normalize(glm::vec3(t.right.x, 0, t.right.z)) * (float(lampSide) * (t.width * 0.5f + 2.2f));
      glm::mat4 F = glm::translate(glm::mat4(1.0f), base) * glm::mat4_cast(flatFacing(t));
      poles.append(*box, glm::scale(glm::translate(F, {0, 4.0f, 0}), {0.25f, 8.0f, 0.25f}));
      heads.append(*box, glm::scale(glm::translate(F, {-float(lampSide) * 1.0f, 8.1f, 0}), {2.2f, 0.3f, 0.7f}));
    }
  }
  put("LampPoles", poles, mat(lk.edge * 0.5f));
  put("LampHeads", heads, mat({1.0f, 0.92f, 0.72f}, "", {1, 1}, 1.0f));
  put("RoadStuds", studs, mat(glm::mix(lk.kerbA, glm::vec3(1.0f), 0.5f), "", {1, 1}, 1.0f));
}

// Scenery placed by hand in the file.
void handPlaced(Ctx& c, const MeshRef& box, const MeshRef& cyl) {
  const LevelLook& lk = c.L.look;
  for (const ItemDef& it : c.L.items) {
    if (it.kind != ItemKind::Scenery) continue;
    TrackSample s = c.at(it.at);
    glm::vec3 p = s.position + s.right * it.offset + kUp * it.height;
    GameObject& o = c.object("Scenery_" + it.scenery, p, flatFacing(s));
    if (it.scenery != "arch") standOnSomething(c, o, s, it.offset);
    const Material paint = mat(lk.kerbA, "", {1, 1}, 0.2f), white = mat(lk.edge);
    if (it.scenery == "arch") {
      for (float side : {-1.0f, 1.0f})
        c.look(o, "ArchPillar", box, {white}, {side * (s.width * 0.5f + 1.5f), 4, 0}).transform().localScale = {1, 8,
                                                                                                                1};
      c.look(o, "ArchTop", box, {paint}, {0, 8.5f, 0}).transform().localScale = {s.width + 5, 1.2f, 1.2f};
    } else if (it.scenery == "tower") {
      c.look(o, "Tower", box, {white}, {0, 12, 0}).transform().localScale = {4, 24, 4};
      c.look(o, "TowerLamp", box, {paint}, {0, 25, 0}).transform().localScale = {5, 2, 5};
    } else if (it.scenery == "billboard") {
      c.look(o, "BoardPost", box, {white}, {0, 3, 0}).transform().localScale = {0.5f, 6, 0.5f};
      c.look(o, "Board", box, {mat(lk.kerbA, "stripes", {0.2f, 0.2f}, 0.4f)}, {0, 7, 0}).transform().localScale = {
          10, 4, 0.4f};
    } else if (it.scenery == "grandstand") {
      for (int row = 0; row < 5; ++row)
        c.look(o, "StandRow", box, {row % 2 ? white : paint}, {0, 0.6f + row * 1.2f, row * 1.6f})
            .transform()
            .localScale = {40, 1.2f, 1.6f};
    } else if (it.scenery == "light") {
      c.look(o, "LightPole", box, {white}, {0, 5, 0}).transform().localScale = {0.3f, 10, 0.3f};
      c.look(o, "LightHead", box, {mat({1, 0.95f, 0.8f}, "", {1, 1}, 1.0f)}, {0, 10.2f, 0}).transform().localScale = {
          1.4f, 0.4f, 0.8f};
    } else if (it.scenery == "tree") {
      c.look(o, "Trunk", cyl, {mat({0.4f, 0.28f, 0.18f})}, {0, 1.5f, 0}).transform().localScale = {0.35f, 3, 0.35f};
      c.look(o, "Crown", cyl, {mat({0.2f, 0.5f, 0.22f})}, {0, 4.5f, 0}).transform().localScale = {2.2f, 4, 2.2f};
    } else if (it.scenery == "rock") {
      c.look(o, "Rock", box, {mat({0.55f, 0.5f, 0.45f}, "concrete", {0.2f, 0.2f})}, {0, 2, 0}).transform().localScale =
          {6, 4, 5};
    }
  }
}

}  // namespace

// Roadside dressing by the level's theme, kept clear of the road everywhere, from a
// fixed little sequence so a level looks the same on every run.
void buildScenery(Ctx& c) {
  const LevelLook& lk = c.L.look;
  auto rnd = engine::SeededRandom::fromName(c.L.name);
  ThemeMeshes meshes;
  MeshRef box = engine::makeBox({1, 1, 1}), cyl = engine::makeCylinder(1.0f, 1.0f, 8);
  const bool sky = c.L.mode == Mode::Stunt;
  const bool dark = brightness(lk.fogColor) < 0.3f;
  themeProps(c, rnd, meshes, box, cyl);
  if (sky) cloudDeck(c, rnd, meshes.glow, box);
  GameObject& holder = c.object("Scenery", {0, 0, 0});
  putThemeMeshes(c, holder, meshes);
  if (dark) nightLights(c, holder, box);
  handPlaced(c, box, cyl);

  buildDressing(c);
  buildLandmarks(c);
  GameObject& sun =
      c.object("LevelSun", {0, 0, 0}, glm::quatLookAtLH(glm::normalize(glm::vec3(-0.45f, -1.0f, 0.55f)), kUp));
  auto& light = sun.addComponent<engine::DirectionalLight>();
  light.intensity = sunFor(lk.skyIndex).intensity;
  light.color = sunFor(lk.skyIndex).color;
  c.out.sun = engine::handleTo(&light);
  buildHorizon(c);
}

SkySun sunFor(int sky) {
  switch (sky) {
    case 1: return {1.0f, {1.0f, 0.72f, 0.5f}};    // sunset: low and orange
    case 2: return {0.75f, {0.62f, 0.7f, 0.95f}};  // night: moonlight
    case 3: return {0.85f, {0.86f, 0.87f, 0.9f}};  // overcast: flat
    case 4: return {1.15f, {1.0f, 0.93f, 0.78f}};  // desert: hard and warm
    case 5: return {0.8f, {0.9f, 0.6f, 1.0f}};     // neon dusk
    default: return {1.1f, {1.0f, 0.97f, 0.9f}};   // day
  }
}

// The props of the file's dressing items, each with the object the scene's behaviour moves.
void buildDressing(Ctx& c) {
  const LevelLook& lk = c.L.look;
  MeshRef box = engine::makeBox({1, 1, 1});
  const Material pole = mat(lk.edge * 0.8f);
  const Material glowA = mat(lk.kerbA, "", {1, 1}, 0.9f), glowB = mat(lk.kerbB, "", {1, 1}, 0.9f);
  int badge = 0;
  for (const ItemDef& it : c.L.items) {
    if (it.kind != ItemKind::Dressing) continue;
    const DressingDef& d = it.dressing;
    TrackSample s = c.at(it.at);
    glm::vec3 p = s.position + s.right * it.offset + kUp * it.height;
    // Props face the oncoming car.
    glm::quat face = flatFacing(s) * glm::angleAxis(glm::pi<float>(), kUp);
    GameObject& o = c.object("Dressing_" + d.kind, p, face);
    standOnSomething(c, o, s, it.offset);
    auto attach = [&](GameObject& moving) {
      if (c.hooks.attachDressing) c.hooks.attachDressing(moving, d);
    };
    if (d.kind == "spinner") {
      // A windmill-like fan on a mast: the hub turns about the axis towards the road.
      c.look(o, "SpinnerMast", box, {pole}, {0, 4.5f, 0}).transform().localScale = {0.6f, 9.0f, 0.6f};
      GameObject& hub = c.rt.createObject("DressSpinner", &o.transform());
      hub.transform().localPosition = {0, 9.0f, 0};
      for (int k = 0; k < 2; ++k)
        c.look(hub, "SpinnerBlade", box, {k ? glowB : glowA}, {0, 0, -0.5f},
               glm::angleAxis(glm::half_pi<float>() * float(k), glm::vec3(0, 0, 1)))
            .transform()
            .localScale = {9.0f, 0.9f, 0.3f};
      auto& r = hub.addComponent<engine::MeshRenderer>();
      r.mesh = engine::makeCylinder(0.9f, 0.8f, 12);
      r.materials = {mat({0.9f, 0.9f, 0.92f})};
      attach(hub);
    } else if (d.kind == "scroller") {
      // A screen on two legs whose arrows run.
      for (float side : {-1.0f, 1.0f})
        c.look(o, "ScreenLeg", box, {pole}, {side * 4.5f, 3.0f, 0}).transform().localScale = {0.4f, 6.0f, 0.4f};
      GameObject& screen =
          c.look(o, "DressScroller", box, {mat(lk.kerbA, "arrows", {0.25f, 0.5f}, 0.7f)}, {0, 7.0f, 0});
      screen.transform().localScale = {10.0f, 3.2f, 0.3f};
      attach(screen);
    } else if (d.kind == "flicker") {
      // A sign whose glow stutters, on a post.
      c.look(o, "SignPost", box, {pole}, {0, 3.0f, 0}).transform().localScale = {0.4f, 6.0f, 0.4f};
      GameObject& sign = c.look(o, "DressFlicker", box, {mat(lk.kerbB, "", {1, 1}, 1.0f)}, {0, 7.2f, 0});
      sign.transform().localScale = {7.0f, 2.4f, 0.4f};
      attach(sign);
    } else if (d.kind == "runner") {
      // An airship high over the course, off along the world's forward axis.
      GameObject& ship = c.look(o, "DressRunner", engine::makeCylinder(1.0f, 1.0f, 16),
                                {mat(glm::mix(lk.kerbB, glm::vec3(0.9f), 0.5f), "stripes", {1, 0.2f}, 0.25f)},
                                {0, 0, 0}, glm::angleAxis(glm::half_pi<float>(), glm::vec3(1, 0, 0)));
      ship.transform().localScale = {5.0f, 22.0f, 5.0f};
      c.look(ship, "RunnerGondola", box, {mat(lk.kerbA, "", {1, 1}, 0.5f)}, {0, 0.1f, -1.0f}).transform().localScale = {
          0.4f, 0.25f, 0.6f};
      attach(ship);
    } else if (d.kind == "badges") {
      // Two boards on one frame, each cycling its pictures.
      c.look(o, "BadgeFrame", box, {pole}, {0, 3.5f, 0}).transform().localScale = {0.5f, 7.0f, 0.5f};
      c.look(o, "BadgeBar", box, {pole}, {0, 7.0f, 0}).transform().localScale = {10.0f, 0.4f, 0.4f};
      for (int k = 0; k < 2; ++k) {
        const char* name = badge++ % 2 == 0 ? "PromoBadge1" : "PromoBadge2";
        GameObject& b = c.rt.createObject(name, &o.transform());
        // The prop's +z faces the oncoming car: the picture sits on that side of its board.
        b.transform().localPosition = {k ? 2.6f : -2.6f, 9.6f, 0.3f};
        c.look(b, "BadgeBack", box, {mat({0.06f, 0.07f, 0.12f}, "", {1, 1}, 0.3f)}, {0, 0, -0.2f})
            .transform()
            .localScale = {4.6f, 4.6f, 0.2f};
        auto& sr = b.addComponent<engine::SpriteRenderer>();
        sr.sprite = k ? "trophy" : "star";
        sr.size = {4.0f, 4.0f};
        sr.billboard = true;
        sr.color = glm::vec4(k ? lk.kerbA : lk.kerbB, 1.0f);
        attach(b);
      }
    }
  }
}

// A sky road sees the far ground end at the far clip: a fogged skirt round the view, inside
// the far clip and past the fog's end, so the ground fades into the fog with no line.
void buildHorizon(Ctx& c) {
  GameObject& skirt = c.object("HorizonSkirt", c.out.spawnPosition);
  Mesh m;
  const int n = 48;
  const float r = kHorizonRadius, low = -2500.0f, high = 0.0f;
  for (int i = 0; i <= n; ++i) {
    const float a = glm::two_pi<float>() * float(i) / float(n);
    const glm::vec3 d{std::cos(a), 0, std::sin(a)};
    m.addVertex(d * r + kUp * low, -d, {float(i), 0});
    m.addVertex(d * r + kUp * high, -d, {float(i), 1});
  }
  for (std::uint32_t i = 0; i < std::uint32_t(n); ++i) {
    const std::uint32_t q = 2 * i;
    // Both windings: which one faces the camera depends only on the handedness of the view.
    m.addQuad(q, q + 1, q + 3, q + 2);
    m.addQuad(q, q + 2, q + 3, q + 1);
  }
  GameObject& ring = c.look(skirt, "HorizonSkirtLook", std::make_shared<Mesh>(std::move(m)),
                            {mat(c.L.look.fogColor, "", {1, 1}, 1.0f)});
  ring.getComponent<engine::MeshRenderer>()->castShadows = false;
  skirt.addComponent<HorizonFollow>();
  c.out.horizon = skirt.handle();
}

}  // namespace game::track::build

namespace game::track {
engine::Material groundMaterial(const LevelLook& look, float textureScale, float shade) {
  return build::groundMat(look, look.ground * shade, textureScale);
}
}  // namespace game::track
