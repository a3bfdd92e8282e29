#include "engine/vehicle/TestCourse.h"
#include "engine/core/SeededRandom.h"

#include <cmath>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConvexCollider.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/RenderSettings.h"

namespace engine {
namespace {
constexpr float kRoadWidth = 12.0f;

GameObject& box(Runtime& rt, const std::string& name, glm::vec3 centre, glm::vec3 size, float yaw, TestCourse& c) {
  GameObject& o = rt.createObject(name);
  o.transform().setPosition(centre);
  o.transform().setRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
  o.addComponent<BoxCollider>().size = size;
  ++c.colliders;
  return o;
}

GameObject& wedge(Runtime& rt, const std::string& name, glm::vec3 at, float width, float length, float hStart,
                  float hEnd, TestCourse& c) {
  GameObject& o = rt.createObject(name);
  o.transform().setPosition(at);
  auto& col = o.addComponent<ConvexCollider>();
  float w = width * 0.5f;
  for (float x : {-w, w}) {
    col.points.push_back({x, 0.0f, 0.0f});
    col.points.push_back({x, 0.0f, length});
    if (hStart > 0.0f) col.points.push_back({x, hStart, 0.0f});
    if (hEnd > 0.0f) col.points.push_back({x, hEnd, length});
  }
  ++c.colliders;
  return o;
}
Material mat(glm::vec3 colour, const char* texture = "", glm::vec2 scale = {1, 1}, float emission = 0.0f) {
  Material m;
  m.color = colour;
  m.texture = texture;
  m.textureScale = scale;
  m.emission = emission;
  return m;
}

GameObject& look(Runtime& rt, Transform& parent, const std::string& name, MeshRef mesh, std::vector<Material> mats,
                 glm::vec3 at, float yawDeg = 0.0f) {
  GameObject& o = rt.createObject(name, &parent);
  auto& r = o.addComponent<MeshRenderer>();
  r.mesh = std::move(mesh);
  r.materials = std::move(mats);
  o.transform().localPosition = at;
  o.transform().localRotation = glm::angleAxis(glm::radians(yawDeg), glm::vec3(0, 1, 0));
  return o;
}

// The road strips with their kerbs, the start line.
void roadLooks(Runtime& rt, Transform& at) {
  const Material asphalt = mat({0.55f, 0.56f, 0.6f}, "asphalt", {0.25f, 0.25f});
  const Material side = mat({0.75f, 0.74f, 0.7f}, "concrete", {0.5f, 0.5f});
  const Material kerb = mat({1, 1, 1}, "stripes", {1.0f, 0.5f});
  // Road pieces: the straight to the bend, the bend of radius 40 and the finishing straight.
  struct Piece {
    glm::vec3 from;
    float heading, length, curve;
  };
  const float kBendLength = 40.0f * glm::radians(90.0f);
  for (const Piece& p :
       {Piece{{0, 0, -12}, 0, 212, 0}, Piece{{0, 0, 200}, 0, kBendLength, 90}, Piece{{40, 0, 240}, 90, 124, 0}}) {
    RoadStripShape road;
    road.length = p.length;
    road.width = kRoadWidth;
    road.curveDegrees = p.curve;
    road.thickness = 0.3f;
    road.segments = p.curve != 0 ? 24 : 1;
    look(rt, at, "RoadLook", makeRoadStrip(road), {asphalt, side}, p.from + glm::vec3(0, 0.002f, 0), p.heading);
    // Kerbs ride the edges; a bend's inner and outer kerbs have their own radii, so each gets its own strip.
    for (float sx : {-1.0f, 1.0f}) {
      RoadStripShape k = road;
      k.width = 0.9f;
      k.thickness = 0.0f;
      float offset = sx * (kRoadWidth * 0.5f - 0.45f);
      if (p.curve != 0) k.length = glm::radians(p.curve) * (40.0f - offset);
      glm::vec3 sideDir = glm::angleAxis(glm::radians(p.heading), glm::vec3(0, 1, 0)) * glm::vec3(1, 0, 0);
      look(rt, at, "Kerb", makeRoadStrip(k), {kerb}, p.from + sideDir * offset + glm::vec3(0, 0.012f, 0), p.heading);
    }
  }
  // Start line and the stripe along the middle of the run-up.
  look(rt, at, "StartLine", makePlane(kRoadWidth - 1.8f, 1.5f), {mat({1, 1, 1}, "checker", {0.5f, 0.5f})},
       {0, 0.01f, 2.5f});
}

// The ramps, and the boards either side of the gap.
void rampLooks(Runtime& rt, Transform& at) {
  // The ramps follow the wedge colliders: up over 12 m, a 14 m gap, down over 20 m.
  const Material ramp = mat({1.0f, 0.95f, 0.9f}, "arrows", {0.125f, 0.25f});
  const Material rampSide = mat({0.95f, 0.45f, 0.1f});
  look(rt, at, "RampUpLook", makeWedge({8, 2.5f, 12}), {ramp}, {0, 0, 86});
  Material landing = ramp;
  landing.textureScale.y = -ramp.textureScale.y;  // turned round, so the arrows still point the way we drive
  look(rt, at, "RampDownLook", makeWedge({8, 2.2f, 20}), {landing}, {0, 0, 116}, 180);
  for (float sx : {-1.0f, 1.0f}) {
    look(rt, at, "RampRail", makeWedge({0.3f, 2.8f, 12}), {rampSide}, {sx * 4.15f, 0, 86});
    look(rt, at, "RampRail", makeWedge({0.3f, 2.5f, 20}), {rampSide}, {sx * 4.15f, 0, 116}, 180);
  }
  // Warning boards either side of the gap.
  for (float sx : {-1.0f, 1.0f})
    for (float z : {91.0f, 107.0f}) {
      look(rt, at, "GapPost", makeBox({0.2f, 3.0f, 0.2f}), {mat({0.9f, 0.9f, 0.9f})}, {sx * 7.5f, 1.5f, z});
      look(rt, at, "GapBoard", makeBox({1.6f, 1.0f, 0.12f}), {mat({1, 1, 1}, "stripes", {1.0f, 1.0f})},
           {sx * 7.5f, 2.8f, z});
    }
}

// The bend's chevrons and the finish arch.
void signLooks(Runtime& rt, Transform& at) {
  // Chevron boards on the outside of the bend, facing the road, arrows pointing round it.
  for (int deg = 15; deg <= 75; deg += 20) {
    float a = glm::radians(float(deg));
    glm::vec3 c{40.0f - 49.0f * std::cos(a), 1.2f, 200.0f + 49.0f * std::sin(a)};
    glm::vec3 along{std::sin(a), 0.0f, std::cos(a)}, facing{std::cos(a), 0.0f, -std::sin(a)};
    // The texture's arrows run along the board's local y: that axis goes along the bend.
    glm::quat q = glm::quat_cast(glm::mat3(glm::cross(along, facing), along, facing));
    look(rt, at, "Chevron", makeBox({1.0f, 2.4f, 0.15f}), {mat({1, 1, 1}, "arrows", {0.5f, 0.4f})}, c)
        .transform()
        .localRotation = q;
    look(rt, at, "ChevronPost", makeBox({0.15f, 1.0f, 0.15f}), {mat({0.3f, 0.3f, 0.32f})}, c - glm::vec3(0, 1.0f, 0));
  }

  // The finish arch over the end trigger.
  const Material archPaint = mat({0.9f, 0.15f, 0.12f});
  for (float sz : {-1.0f, 1.0f})
    look(rt, at, "FinishPillar", makeBox({0.8f, 6.0f, 0.8f}), {archPaint}, {145, 3.0f, 240 + sz * 7.2f});
  look(rt, at, "FinishBanner", makeBox({0.6f, 1.4f, 15.2f}), {mat({1, 1, 1}, "checker", {0.5f, 0.5f})},
       {145, 6.2f, 240});
  look(rt, at, "FinishLine", makePlane(2.0f, kRoadWidth - 1.8f), {mat({1, 1, 1}, "checker", {0.5f, 0.5f})},
       {145, 0.01f, 240});
}

// Trees well clear of the road, placed by a fixed little sequence so every run looks the same.
void treeLooks(Runtime& rt, Transform& at) {
  MeshRef trunk = makeCylinder(0.25f, 2.0f, 8), crown = makeCylinder(1.6f, 3.2f, 8);
  const Material bark = mat({0.4f, 0.28f, 0.18f}), leaves = mat({0.2f, 0.5f, 0.22f});
  engine::SeededRandom rnd(7u);
  for (int i = 0; i < 40; ++i) {
    glm::vec3 p{-80.0f + 260.0f * rnd(), 0.0f, -20.0f + 300.0f * rnd()};
    bool nearStraight = std::abs(p.x) < 16.0f && p.z < 210.0f;
    bool nearFinish = std::abs(p.z - 240.0f) < 16.0f && p.x > 30.0f;
    float bendDist = std::abs(glm::length(glm::vec2(p.x - 40.0f, p.z - 200.0f)) - 40.0f);
    bool nearBend = p.x < 42.0f && p.z > 198.0f && bendDist < 16.0f;
    if (nearStraight || nearFinish || nearBend) continue;
    float s = 0.8f + 0.6f * rnd();
    look(rt, at, "TreeTrunk", trunk, {bark}, p + glm::vec3(0, 1.0f * s - 0.3f, 0)).transform().localScale =
        glm::vec3(s);
    look(rt, at, "TreeCrown", crown, {leaves}, p + glm::vec3(0, 3.4f * s - 0.3f, 0)).transform().localScale =
        glm::vec3(s);
  }
}

// What the course looks like, kept apart from its colliders so the drive is
// the same with or without it: road strips with kerbs over the road boxes,
// the ramps, grass, signs, trees, a finish arch, the sky and the sun. No
// collider here; headless it is a few meshes nobody draws.
void addCourseLooks(Runtime& rt) {
  GameObject& root = rt.createObject("CourseLooks");
  Transform& at = root.transform();
  look(rt, at, "Grass", makePlane(500, 500), {mat({0.5f, 0.6f, 0.42f}, "grass", {0.1f, 0.1f})}, {60, -0.3f, 120});
  roadLooks(rt, at);
  rampLooks(rt, at);
  signLooks(rt, at);
  treeLooks(rt, at);

  GameObject& sun = rt.createObject("CourseSun", &at);
  sun.transform().localRotation =
      glm::quatLookAtLH(glm::normalize(glm::vec3(-0.45f, -1.0f, 0.55f)), glm::vec3(0, 1, 0));
  sun.addComponent<DirectionalLight>().intensity = 1.15f;
  if (auto* rs = rt.service<RenderSettings>()) rs->useSky(0);
}

}  // namespace

TestCourse buildTestCourse(Runtime& rt, const TestCourseOptions& opt) {
  TestCourse c;
  // Centre line: approach, ramp section, straight, a 90-degree right bend of
  // radius 40 (towards +x), and the finishing straight.
  std::vector<glm::vec3> line = {{0, 0, -10}, {0, 0, 40},  {0, 0, 80},  {0, 0, 92},
                                 {0, 0, 106}, {0, 0, 126}, {0, 0, 160}, {0, 0, 200}};
  const float r = 40.0f;
  for (int deg = 10; deg <= 90; deg += 10) {
    float a = glm::radians(float(deg));
    line.push_back({r - r * std::cos(a), 0.0f, 200.0f + r * std::sin(a)});
  }
  line.push_back({100, 0, 240});
  line.push_back({160, 0, 240});

  box(rt, "Ground", {60, -0.8f, 120}, {500, 1, 500}, 0.0f, c);
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    glm::vec3 a = line[i], b = line[i + 1];
    glm::vec3 d = b - a;
    float len = glm::length(d);
    box(rt, "Road" + std::to_string(i), (a + b) * 0.5f - glm::vec3(0, 0.25f, 0), {kRoadWidth, 0.5f, len + 1.0f},
        std::atan2(d.x, d.z), c);
  }
  // Take-off at 12 degrees, a 14 m gap, then a landing ramp down to the road.
  wedge(rt, "RampUp", {0, 0, 80}, 8.0f, 12.0f, 0.0f, 2.5f, c);
  wedge(rt, "RampDown", {0, 0, 106}, 8.0f, 20.0f, 2.2f, 0.0f, c);
  c.rampTakeoffZ = 92.0f;

  GameObject& end = rt.createObject("DriveTestEnd");
  end.setTag(TestCourse::kEndTag);
  end.transform().setPosition({145, 2, 240});
  auto& trig = end.addComponent<BoxCollider>();
  trig.isTrigger = true;
  trig.size = {4, 6, kRoadWidth + 2};
  c.end = end.handle();

  // Barrier blocks along both edges, spread evenly over the whole line.
  if (opt.barrierBlocks > 0) {
    float total = 0.0f;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) total += glm::length(line[i + 1] - line[i]);
    int perSide = (opt.barrierBlocks + 1) / 2;
    float spacing = total / float(perSide);
    int made = 0;
    float s = 0.0f;
    for (std::size_t i = 0; i + 1 < line.size() && made < opt.barrierBlocks; ++i) {
      glm::vec3 a = line[i], d = line[i + 1] - line[i];
      float len = glm::length(d);
      glm::vec3 dir = d / len, side(dir.z, 0.0f, -dir.x);
      for (; s < len && made < opt.barrierBlocks; s += spacing)
        for (float k : {-1.0f, 1.0f})
          if (made++ < opt.barrierBlocks)
            box(rt, "Barrier", a + dir * s + side * (k * (kRoadWidth * 0.5f + 0.6f)) + glm::vec3(0, 0.4f, 0),
                {0.6f, 0.8f, spacing * 0.9f}, std::atan2(dir.x, dir.z), c);
      s -= len;
    }
  }

  addCourseLooks(rt);

  for (std::size_t i = 1; i < line.size(); ++i) {
    RoutePoint p{line[i], 0.0f};
    if (line[i].z >= 40.0f && line[i].z <= 126.0f && line[i].x == 0.0f) p.speedKmh = c.rampSpeedKmh;
    c.route.push_back(p);
  }
  return c;
}

}  // namespace engine
