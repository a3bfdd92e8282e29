// The level's ground and its dressing: the ground under a GT track (an island
// in the sea on the coast), the far ground, cloud deck and fall volume under a
// sky track, and the theme's roadside props placed clear of the road.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/DirectionalLight.h"
#include "engine/render/Meshes.h"
#include "game/track/TrackBuildKit.h"

namespace game::track::build {

void buildGround(Ctx& c, glm::vec3 lo, glm::vec3 hi) {
  glm::vec3 mid = (lo + hi) * 0.5f;
  glm::vec3 size = hi - lo + glm::vec3(600.0f, 0.0f, 600.0f);
  const LevelLook& lk = c.L.look;
  // The grass texture carries its own green; sand, snow and tarmac are tinted plain noise.
  const bool grassy = lk.scenery == "trees" || lk.scenery == "coast" || lk.scenery == "clouds";
  const char* groundTexture = grassy ? "grass" : "concrete";
  if (c.L.mode == Mode::GT) {
    GameObject& g = c.object("Ground", {mid.x, -0.5f, mid.z});
    g.addComponent<engine::BoxCollider>().size = {size.x, 1.0f, size.z};
    c.look(g, "GroundLook", engine::makePlane(size.x, size.z), {mat(lk.ground, groundTexture, {0.08f, 0.08f})},
           {0, 0.5f, 0});
  } else {
    // The far ground of a sky track only looks: what a falling car meets first is the gameover volume.
    GameObject& g = c.object("FarGround", {mid.x, 0.0f, mid.z});
    c.look(g, "FarGroundLook", engine::makePlane(size.x * 2, size.z * 2),
           {mat(lk.ground, groundTexture, {0.02f, 0.02f})});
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

// Roadside dressing by the level's theme, kept clear of the road everywhere, from a
// fixed little sequence so a level looks the same on every run.
void buildScenery(Ctx& c) {
  const LevelLook& lk = c.L.look;
  const std::string& theme = lk.scenery;
  unsigned seed = 2166136261u;
  for (char ch : c.L.name) seed = (seed ^ unsigned(char(ch))) * 16777619u;
  auto rnd = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1u << 24);
  };
  auto clear = [&](glm::vec3 p, float margin) {
    for (std::size_t i = 0; i < c.lay.samples.size(); i += 2) {
      const LayoutSample& s = c.lay.samples[i];
      glm::vec2 d{p.x - s.position.x, p.z - s.position.z};
      if (glm::length(d) < s.width * 0.5f + margin) return false;
    }
    return true;
  };
  Mesh trunks, crowns, blocks, windows, rocks, glow;
  MeshRef box = engine::makeBox({1, 1, 1}), cyl = engine::makeCylinder(1.0f, 1.0f, 8);
  const bool sky = c.L.mode == Mode::Stunt;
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
      p += glm::vec3(rnd() - 0.5f, 0, rnd() - 0.5f) * 120.0f;
    }
    if (!clear(p, 8.0f)) continue;
    ++placed;
    float k = 0.7f + rnd() * 0.8f;
    glm::mat4 T = glm::translate(glm::mat4(1.0f), p);
    if (theme == "trees" || theme == "snow" || theme == "coast") {
      trunks.append(*cyl, glm::scale(glm::translate(T, {0, 1.2f * k, 0}), {0.3f * k, 2.4f * k, 0.3f * k}));
      crowns.append(*cyl, glm::scale(glm::translate(T, {0, 3.6f * k, 0}), {1.8f * k, 3.4f * k, 1.8f * k}));
    } else if (theme == "city" || theme == "neon") {
      float h = 8.0f + rnd() * 40.0f, w = 6.0f + rnd() * 10.0f;
      blocks.append(*box, glm::scale(glm::translate(T, {0, h * 0.5f, 0}), {w, h, w}));
      windows.append(*box, glm::scale(glm::translate(T, {0, h * 0.55f, 0}), {w + 0.1f, h * 0.08f, w + 0.1f}));
    } else if (theme == "desert") {
      rocks.append(
          *box, glm::scale(glm::rotate(glm::translate(T, {0, 1.5f * k, 0}), rnd() * 3.0f, kUp), {5 * k, 3 * k, 4 * k}));
      if (rnd() < 0.4f) trunks.append(*cyl, glm::scale(glm::translate(T, {3, 2.0f, 0}), {0.4f, 4.0f, 0.4f}));
    } else if (theme == "clouds") {
      float y = c.L.altitude * (0.2f + 0.5f * rnd());
      glm::mat4 C = glm::translate(glm::mat4(1.0f), {p.x, y, p.z});
      glow.append(*box, glm::scale(C, {18 * k, 4 * k, 12 * k}));
      if (rnd() < 0.3f) rocks.append(*box, glm::scale(glm::translate(T, {0, 6 * k, 0}), {20 * k, 12 * k, 16 * k}));
    }
  }
  GameObject& holder = c.object("Scenery", {0, 0, 0});
  auto put = [&](const char* name, Mesh& m, Material mt) {
    if (!m.positions.empty()) c.look(holder, name, std::make_shared<Mesh>(std::move(m)), {mt});
  };
  bool snow = theme == "snow";
  put("Trunks", trunks, mat(theme == "desert" ? glm::vec3(0.35f, 0.55f, 0.3f) : glm::vec3(0.4f, 0.28f, 0.18f)));
  put("Crowns", crowns,
      mat(snow               ? glm::vec3(0.92f, 0.95f, 1.0f)
          : theme == "coast" ? glm::vec3(0.25f, 0.6f, 0.3f)
                             : glm::vec3(0.2f, 0.5f, 0.22f)));
  put("Buildings", blocks,
      mat(theme == "neon" ? glm::vec3(0.12f, 0.1f, 0.2f) : glm::vec3(0.6f, 0.62f, 0.66f), "concrete", {0.1f, 0.1f}));
  put("Windows", windows, mat(theme == "neon" ? lk.kerbA : glm::vec3(0.95f, 0.85f, 0.5f), "grid", {0.5f, 0.5f}, 0.8f));
  put("Rocks", rocks,
      mat(theme == "clouds" ? lk.ground * 0.8f : glm::vec3(0.72f, 0.5f, 0.34f), "concrete", {0.2f, 0.2f}));
  put("Clouds", glow, mat({1, 1, 1}, "", {1, 1}, 0.5f));

  // Scenery placed by hand in the file.
  for (const ItemDef& it : c.L.items) {
    if (it.kind != ItemKind::Scenery) continue;
    TrackSample s = c.at(it.at);
    glm::vec3 p = s.position + s.right * it.offset + kUp * it.height;
    GameObject& o = c.object("Scenery_" + it.scenery, p, flatFacing(s));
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

  GameObject& sun =
      c.object("LevelSun", {0, 0, 0}, glm::quatLookAtLH(glm::normalize(glm::vec3(-0.45f, -1.0f, 0.55f)), kUp));
  sun.addComponent<engine::DirectionalLight>().intensity = lk.skyIndex == 2 ? 0.55f : 1.1f;
}

}  // namespace game::track::build
