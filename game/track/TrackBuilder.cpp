// buildLevel: the road swept along the sampled centre line (one mesh and one
// triangle collider per piece), its edges, the trigger objects and the scenery.
#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/RenderSettings.h"
#include "game/track/CorkscrewAssist.h"
#include "game/track/LoopAssist.h"
#include "game/track/Track.h"
#include "game/track/TrackBuildKit.h"
#include "game/track/TrackLayout.h"

namespace game::track {
namespace {
using namespace build;

// A band across the road between two lateral offsets, lifted along the surface normal.
void band(Mesh& m, const std::vector<LayoutSample>& s, float a, float b, float lift, bool useWidth) {
  std::uint32_t first = std::uint32_t(m.positions.size());
  for (const LayoutSample& f : s) {
    float k = useWidth ? f.width * 0.5f : 1.0f;
    glm::vec3 base = f.position + f.up * lift;
    m.addVertex(base + f.right * (a * k), f.up, {a * k, f.distance});
    m.addVertex(base + f.right * (b * k), f.up, {b * k, f.distance});
  }
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    std::uint32_t p = first + std::uint32_t(2 * i);
    // Counter-clockwise seen from above the surface.
    m.addQuad(p, p + 2, p + 3, p + 1);
  }
}

// A vertical face along one edge (side = -1 left, +1 right), from `low` to `high` along the up vector.
void edgeFace(Mesh& m, const std::vector<LayoutSample>& s, float side, float low, float high, bool inward = false) {
  std::uint32_t first = std::uint32_t(m.positions.size());
  for (const LayoutSample& f : s) {
    glm::vec3 e = f.position + f.right * (side * f.width * 0.5f);
    glm::vec3 n = f.right * (inward ? -side : side);
    m.addVertex(e + f.up * low, n, {f.distance, low});
    m.addVertex(e + f.up * high, n, {f.distance, high});
  }
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    std::uint32_t p = first + std::uint32_t(2 * i);
    if ((side > 0) != inward)
      m.addQuad(p, p + 1, p + 3, p + 2);
    else
      m.addQuad(p, p + 2, p + 3, p + 1);
  }
}

engine::MeshCollider& colliderFrom(GameObject& o, const Mesh& m, std::uint32_t firstIndex, std::uint32_t count) {
  auto& c = o.addComponent<engine::MeshCollider>();
  c.vertices = m.positions;
  c.indices.assign(m.indices.begin() + firstIndex, m.indices.begin() + firstIndex + count);
  c.friction = 0.9f;
  return c;
}

// The samples of one piece, with the last sample of the piece before so pieces join without a seam.
std::vector<LayoutSample> pieceSamples(const Layout& lay, int piece) {
  std::vector<LayoutSample> s;
  for (std::size_t i = 0; i < lay.samples.size(); ++i)
    if (lay.samples[i].piece == piece) {
      if (s.empty() && i > 0 && lay.samples[i - 1].piece != piece) s.push_back(lay.samples[i - 1]);
      s.push_back(lay.samples[i]);
    }
  return s;
}

// A corkscrew's own structure: the assist that holds a car on it, and hoops round its roll
// at both ends and between, each standing on a column down to the far ground. The hoops clear
// a car anywhere on the road, so they are looks only.
void buildCorkscrewFrame(Ctx& c, GameObject& piece, const PieceSpan& span, const std::vector<LayoutSample>& s) {
  const LevelLook& lk = c.L.look;
  for (const CorkscrewSection& cs : c.lay.corkscrews)
    if (glm::length(cs.entry - s.front().position) < 0.5f) piece.addComponent<CorkscrewAssist>().section = cs;
  auto hoops = std::make_shared<Mesh>();
  auto legs = std::make_shared<Mesh>();
  MeshRef bar = engine::makeBox({1.0f, 1.0f, 1.0f});
  const float radius = s.front().width * 0.5f + 2.2f, len = span.end - span.start;
  const int count = std::max(2, int(std::round(len / 30.0f)) + 1);
  for (int k = 0; k < count; ++k) {
    TrackSample f = c.at(span.start + len * float(k) / float(count - 1));
    // The axis the road rolls about is the centre line: the hoop is centred on it.
    const glm::vec3 centre = f.position, F = glm::normalize(glm::vec3(f.forward.x, 0.0f, f.forward.z));
    const glm::vec3 R = glm::cross(kUp, F);
    constexpr int kBars = 20;
    for (int b = 0; b < kBars; ++b) {
      float a = glm::two_pi<float>() * (float(b) + 0.5f) / float(kBars);
      glm::vec3 radial = R * std::cos(a) + kUp * std::sin(a);
      glm::vec3 tangent = glm::cross(F, radial);
      glm::mat4 t =
          glm::translate(glm::mat4(1.0f), centre + radial * radius) * glm::mat4(glm::mat3(radial, tangent, F));
      hoops->append(*bar, glm::scale(t, {0.5f, 2.0f * radius * std::sin(glm::pi<float>() / kBars) + 0.1f, 0.6f}));
    }
    const float foot = centre.y - radius, h = foot - 1.0f;
    if (h > 4.0f) {
      glm::mat4 t = glm::translate(glm::mat4(1.0f), {centre.x, foot - h * 0.5f, centre.z});
      legs->append(*bar, glm::scale(t, {1.2f, h, 1.2f}));
    }
  }
  c.look(piece, "CorkscrewHoops", hoops,
         {mat(glm::mix(lk.kerbA, glm::vec3(1.0f), 0.3f), "stripes", {0.5f, 0.5f}, 0.4f)});
  if (!legs->positions.empty()) c.look(piece, "Columns", legs, {mat(lk.edge * 0.6f, "concrete", {0.5f, 0.05f})});
}

// The driven surface, its edges and underside, with the collider on the top only.
GameObject& buildRoadSurface(Ctx& c, const PieceSpan& span, const std::vector<LayoutSample>& s) {
  const LevelLook& lk = c.L.look;
  const Material asphalt = mat(lk.road, "asphalt", {0.25f, 0.25f});
  const Material underside = mat(lk.edge * 0.75f, "concrete", {0.25f, 0.25f});
  const Material ramp = mat(glm::mix(lk.kerbA, glm::vec3(1.0f), 0.35f), "arrows", {0.125f, 0.25f});
  const bool loop = span.kind == PieceKind::Loop;
  GameObject& piece = c.object(std::string("Road_") + pieceName(span.kind) + std::to_string(span.index), {0, 0, 0});
  auto m = std::make_shared<Mesh>();
  // A corkscrew's surface twists between samples: in strips across, so neither the drawn road nor
  // its collider (the same triangles) sags into ribs across the middle.
  const int strips = span.kind == PieceKind::Corkscrew ? 8 : 1;
  for (int k = 0; k < strips; ++k)
    band(*m, s, -1.0f + 2.0f * float(k) / float(strips), -1.0f + 2.0f * float(k + 1) / float(strips), 0.0f, true);
  std::uint32_t topCount = std::uint32_t(m->indices.size());
  m->beginSubMesh();
  const float thick = loop ? 0.4f : 0.6f;
  edgeFace(*m, s, -1.0f, -thick, 0.0f);
  edgeFace(*m, s, 1.0f, -thick, 0.0f);
  {
    Mesh under;
    band(under, s, 1.0f, -1.0f, -thick, true);  // reversed: faces down
    m->append(under, glm::mat4(1.0f));
  }
  auto& col = colliderFrom(piece, *m, 0, topCount);
  // Round a loop the springs bottom out and the body rides the surface: let it slide, the tyres still drive.
  if (loop) col.friction = 0.0f;
  auto& r = piece.addComponent<engine::MeshRenderer>();
  r.mesh = m;
  r.materials = {span.kind == PieceKind::Ramp ? ramp : asphalt, underside};
  // A loop is the level's landmark and its inside lies in its own shadow: a glowing striped
  // tube that reads from inside as well as from afar.
  if (loop)
    r.materials = {mat(glm::mix(lk.road, lk.kerbA, 0.45f) + glm::vec3(0.12f), "stripes", {0.5f, 0.25f}, 0.45f),
                   mat(glm::mix(lk.kerbA, glm::vec3(1.0f), 0.3f), "", {1, 1}, 0.35f)};
  return piece;
}

void buildLoopRails(Ctx& c, GameObject& piece, const PieceSpan& span, const std::vector<LayoutSample>& s) {
  for (const LoopSection& l : c.lay.loops)
    if (std::fabs(l.entryDistance - span.start) < 0.01f) {
      auto& assist = piece.addComponent<LoopAssist>();
      assist.loop = l;
      assist.width = c.L.width;
    }
  // Rails on the loop's sides are its only edge: it reads as a loop from far off.
  auto rails = std::make_shared<Mesh>();
  for (float side : {-1.0f, 1.0f}) {
    edgeFace(*rails, s, side, 0.0f, 0.5f);
    edgeFace(*rails, s, side, 0.0f, 0.5f, true);
  }
  c.look(piece, "LoopRails", rails, {mat(c.L.look.kerbA, "", {1, 1}, 0.2f)});
}

// Kerbs, alternating colours piece by piece, and the dashed centre line.
void buildKerbsAndLine(Ctx& c, GameObject& piece, const PieceSpan& span, const std::vector<LayoutSample>& s) {
  const LevelLook& lk = c.L.look;
  const Material kerb = mat(lk.kerbA, "stripes", {1.0f, 0.25f});
  const Material kerbAlt = mat(lk.kerbB, "stripes", {1.0f, 0.25f});
  const Material line = mat({0.96f, 0.96f, 0.9f}, "", {1, 1}, 0.35f);
  auto kerbs = std::make_shared<Mesh>();
  band(*kerbs, s, -1.0f, -1.0f + 1.6f / s[0].width, 0.04f, true);
  band(*kerbs, s, 1.0f - 1.6f / s[0].width, 1.0f, 0.04f, true);
  c.look(piece, "Kerbs", kerbs, {span.index % 2 ? kerbAlt : kerb});
  if (span.kind != PieceKind::Ramp) {
    auto dashes = std::make_shared<Mesh>();
    for (std::size_t i = 0; i + 1 < s.size(); i += 3) {
      std::vector<LayoutSample> two{s[i], s[i + 1]};
      band(*dashes, two, -0.12f, 0.12f, 0.05f, false);
    }
    c.look(piece, "LaneLine", dashes, {line});
  }
}

void buildRoadWalls(Ctx& c, const PieceSpan& span, const std::vector<LayoutSample>& s) {
  const LevelLook& lk = c.L.look;
  const Material wall = mat(lk.edge, "stripes", {0.5f, 0.5f});
  const bool sky = c.L.mode == Mode::Stunt;
  // Walls and rails are solid; open edges get posts only (see buildPosts). A corkscrew always has
  // its rails: upside down, a wheel over an open edge has nothing under it.
  bool walled = (c.L.edges != "kerbs" && !(sky && span.kind == PieceKind::Narrow)) || span.kind == PieceKind::Corkscrew;
  if (walled) {
    float h = c.L.edges == "walls" || span.kind == PieceKind::Corkscrew ? 1.0f : 0.6f;
    GameObject& w = c.object("Wall" + std::to_string(span.index), {0, 0, 0});
    auto wm = std::make_shared<Mesh>();
    edgeFace(*wm, s, -1.0f, 0.0f, h);
    edgeFace(*wm, s, 1.0f, 0.0f, h);
    // Inner faces too, so the wall is seen from the road.
    edgeFace(*wm, s, 1.0f, 0.0f, h, true);
    edgeFace(*wm, s, -1.0f, 0.0f, h, true);
    auto& col = colliderFrom(w, *wm, 0, std::uint32_t(wm->indices.size()));
    col.friction = 0.2f;
    auto& r2 = w.addComponent<engine::MeshRenderer>();
    r2.mesh = wm;
    r2.materials = {wall};
  }
  // A wall ride's outside rises as a wall square to the banked road: what the car leans on.
  if (span.kind == PieceKind::WallRide) {
    const PieceDef& p = c.L.pieces[std::size_t(span.index)];
    const float outside = p.turnDeg > 0 ? -1.0f : 1.0f;
    GameObject& w = c.object("RideWall" + std::to_string(span.index), {0, 0, 0});
    auto wm = std::make_shared<Mesh>();
    edgeFace(*wm, s, outside, 0.0f, 3.2f, true);
    edgeFace(*wm, s, outside, 0.0f, 3.2f);
    auto& col = colliderFrom(w, *wm, 0, std::uint32_t(wm->indices.size()));
    col.friction = 0.2f;
    auto& r2 = w.addComponent<engine::MeshRenderer>();
    r2.mesh = wm;
    r2.materials = {mat(glm::mix(lk.kerbA, glm::vec3(1.0f), 0.2f), "arrows", {0.125f, 0.3f}, 0.35f)};
  }
}

// Sky sections stand on columns down to the far ground, so the height reads.
void buildSkyColumns(Ctx& c, GameObject& piece, const std::vector<LayoutSample>& s) {
  auto cols = std::make_shared<Mesh>();
  MeshRef col = engine::makeBox({1.2f, 1.0f, 1.2f});
  for (std::size_t i = 0; i < s.size(); i += 25) {
    float h = s[i].position.y - 1.0f;
    if (h < 4.0f) continue;
    glm::mat4 t = glm::translate(glm::mat4(1.0f), s[i].position - kUp * (h * 0.5f + 0.6f));
    t = glm::scale(t, {1.0f, h, 1.0f});
    cols->append(*col, t);
  }
  if (!cols->positions.empty()) c.look(piece, "Columns", cols, {mat(c.L.look.edge * 0.6f, "concrete", {0.5f, 0.05f})});
}

void buildRoad(Ctx& c) {
  const bool sky = c.L.mode == Mode::Stunt;
  for (const PieceSpan& span : c.lay.spans) {
    if (span.kind == PieceKind::Gap || span.kind == PieceKind::Platform) continue;
    std::vector<LayoutSample> s = pieceSamples(c.lay, span.index);
    if (s.size() < 2) continue;
    GameObject& piece = buildRoadSurface(c, span, s);
    if (span.kind == PieceKind::Loop) {
      buildLoopRails(c, piece, span, s);
      continue;
    }
    buildKerbsAndLine(c, piece, span, s);
    buildRoadWalls(c, span, s);
    if (span.kind == PieceKind::Corkscrew) {
      buildCorkscrewFrame(c, piece, span, s);
      continue;
    }
    if (sky) buildSkyColumns(c, piece, s);
  }
}

// A platform piece is a slab of road that slides from side to side across the line, a seam of
// void before and after it; the scene makes it move (a "slide" mover).
void buildPlatforms(Ctx& c) {
  const LevelLook& lk = c.L.look;
  for (const PieceSpan& span : c.lay.spans) {
    if (span.kind != PieceKind::Platform) continue;
    const PieceDef& p = c.L.pieces[std::size_t(span.index)];
    const float seam = 0.35f, len = (span.end - span.start) - 2.0f * seam, thick = 0.8f;
    TrackSample mid = c.at((span.start + span.end) * 0.5f);
    GameObject& slab = c.object("MovingPlatform" + std::to_string(span.index), mid.position, flatFacing(mid));
    auto& rb = slab.addComponent<engine::Rigidbody>();
    rb.mass = 0.0f;
    rb.setKinematic(true);
    const glm::vec3 size{mid.width, thick, len};
    auto& box = slab.addComponent<engine::BoxCollider>();
    box.size = size;
    box.center = {0, -thick * 0.5f, 0};
    box.friction = 0.9f;
    c.look(slab, "PlatformDeck", engine::makeBox(size), {mat(lk.road, "asphalt", {0.25f, 0.25f})},
           {0, -thick * 0.5f, 0});
    // Hazard bands on both edges and lamps at its ends: it reads as a machine, not as more road.
    const Material hazard = mat({1.0f, 0.8f, 0.1f}, "stripes", {1.0f, 0.25f}, 0.45f);
    for (float side : {-1.0f, 1.0f})
      c.look(slab, "PlatformEdge", engine::makeBox({0.8f, thick + 0.1f, len}), {hazard},
             {side * (mid.width * 0.5f - 0.4f), -thick * 0.5f + 0.06f, 0});
    for (float end : {-1.0f, 1.0f})
      c.look(slab, "PlatformLamp", engine::makeBox({mid.width, 0.12f, 0.4f}), {mat(lk.kerbA, "", {1, 1}, 1.0f)},
             {0, 0.02f, end * (len * 0.5f - 0.3f)});
    c.look(slab, "PlatformKeel", engine::makeBox({mid.width * 0.4f, 1.6f, len * 0.7f}),
           {mat(lk.edge * 0.6f, "concrete", {0.5f, 0.5f})}, {0, -thick - 0.8f, 0});
    MoverDef m;
    m.kind = "slide";
    m.speed = p.slide;
    m.travel = p.travel;
    m.size = size;
    if (c.hooks.attachMover && p.travel > 0.0f) c.hooks.attachMover(slab, m);
  }
}

// Edge posts every 20 m on open edges, and chevron boards on the outside of tight bends.
void buildPosts(Ctx& c) {
  const LevelLook& lk = c.L.look;
  auto posts = std::make_shared<Mesh>();
  auto tops = std::make_shared<Mesh>();
  auto chevrons = std::make_shared<Mesh>();
  MeshRef post = engine::makeBox({0.18f, 1.1f, 0.18f}), cap = engine::makeBox({0.22f, 0.25f, 0.22f});
  MeshRef board = engine::makeBox({0.12f, 1.0f, 1.6f});
  MeshRef unitPost = engine::makeBox({0.14f, 1.0f, 0.14f});
  auto chevronPosts = std::make_shared<Mesh>();
  // Over a sky road's void the markers stand on the road's own edge; beside a GT road, on the ground.
  const bool sky = c.L.mode == Mode::Stunt;
  const float postOut = sky ? -0.25f : 0.6f, chevronOut = sky ? -0.2f : 2.0f;
  for (const PieceSpan& span : c.lay.spans) {
    if (span.kind == PieceKind::Gap || span.kind == PieceKind::Loop || span.kind == PieceKind::Platform ||
        span.kind == PieceKind::Corkscrew)
      continue;
    const PieceDef& p = c.L.pieces[std::size_t(span.index)];
    float step = p.kind == PieceKind::Curve ? 12.0f : 20.0f;
    for (float d = span.start; d < span.end; d += step) {
      TrackSample s = c.at(d);
      for (float side : {-1.0f, 1.0f}) {
        glm::vec3 e = s.position + s.right * (side * (s.width * 0.5f + postOut));
        glm::quat q = flatFacing(s);
        if (c.L.edges == "kerbs") {
          posts->append(*post, glm::translate(glm::mat4(1.0f), e + kUp * 0.55f) * glm::mat4_cast(q));
          tops->append(*cap, glm::translate(glm::mat4(1.0f), e + kUp * 1.1f) * glm::mat4_cast(q));
        }
        // A wall ride's outside is its wall: no boards to hit there.
        bool outside = p.kind == PieceKind::Curve && (p.turnDeg > 0) == (side < 0) && p.radius < 120.0f;
        if (p.kind == PieceKind::WallRide && (p.turnDeg > 0) == (side < 0)) continue;
        if (outside) {
          glm::vec3 b = s.position + s.right * (side * (s.width * 0.5f + chevronOut)) + kUp * 1.6f;
          chevrons->append(*board, glm::translate(glm::mat4(1.0f), b) * glm::mat4_cast(q));
          // A board on two legs, down to what it stands on.
          const float foot = sky ? s.position.y : 0.0f, top = b.y - 0.5f;
          if (top > foot + 0.05f)
            for (float along : {-0.6f, 0.6f}) {
              glm::mat4 leg = glm::translate(glm::mat4(1.0f), glm::vec3(b.x, (foot + top) * 0.5f, b.z)) *
                              glm::mat4_cast(q) * glm::translate(glm::mat4(1.0f), {0, 0, along});
              chevronPosts->append(*unitPost, glm::scale(leg, {1.0f, top - foot, 1.0f}));
            }
        }
      }
    }
  }
  GameObject& holder = c.object("EdgeMarkers", {0, 0, 0});
  if (!posts->positions.empty()) c.look(holder, "EdgePosts", posts, {mat(lk.edge)});
  if (!tops->positions.empty()) c.look(holder, "EdgeReflectors", tops, {mat(lk.kerbA, "", {1, 1}, 0.8f)});
  if (!chevrons->positions.empty())
    c.look(holder, "Chevrons", chevrons, {mat({1, 1, 1}, "arrows", {0.5f, 0.5f}, 0.2f)});
  if (!chevronPosts->positions.empty()) c.look(holder, "ChevronPosts", chevronPosts, {mat(lk.edge * 0.7f)});
}

void buildStartFinish(Ctx& c) {
  const LevelLook& lk = c.L.look;
  const Material checker = mat({1, 1, 1}, "checker", {0.5f, 0.5f}, 0.2f);
  TrackSample sp = c.at(c.L.spawnAt);
  GameObject& spawn = c.object(ids::kSpawnName, sp.position + sp.up * 0.8f, flatFacing(sp));
  c.out.spawnPoint = spawn.handle();
  c.out.spawnPosition = spawn.transform().position();
  c.out.spawnRotation = spawn.transform().rotation();
  TrackSample line = c.at(c.L.spawnAt + 6.0f);
  GameObject& start = c.object("StartLine", line.position + line.up * 0.03f, facing(line));
  c.look(start, "StartLineLook", engine::makePlane(line.width - 1.6f, 1.2f), {checker});

  TrackSample f = c.at(c.L.finishAt);
  GameObject& fin = c.trigger("FinishLine", ids::kFinishTag, f, {f.width + 2.0f, 6.0f, 2.5f}, {0, 3.0f, 0});
  c.out.finish = fin.handle();
  c.look(fin, "FinishLineLook", engine::makePlane(f.width - 1.6f, 2.0f), {checker}, {0, 0.03f, 0});
  const Material arch = mat(lk.kerbA, "", {1, 1}, 0.15f);
  for (float side : {-1.0f, 1.0f})
    c.look(fin, "FinishPillar", engine::makeBox({0.8f, 7.0f, 0.8f}), {arch}, {side * (f.width * 0.5f + 1.0f), 3.5f, 0});
  c.look(fin, "FinishBanner", engine::makeBox({f.width + 2.8f, 1.4f, 0.5f}), {checker}, {0, 7.2f, 0});

  // The finish camera stands off to the right, ahead of the line, looking back at it.
  TrackSample ahead = c.at(std::min(c.L.finishAt + 14.0f, c.lay.length));
  glm::vec3 camPos = ahead.position + ahead.right * (f.width * 0.5f + 7.0f) + kUp * 4.5f;
  glm::vec3 look = f.position + kUp * 1.0f - camPos;
  glm::quat q = glm::quatLookAtLH(glm::normalize(look), kUp);
  GameObject& cam = c.object("FinishCamera_Pos", camPos, q);
  cam.setTag(ids::kFinishCameraTag);
  c.out.finishCameraPos = cam.handle();
}

// Past this a car's springs lose the twisting road: the route takes a corkscrew no faster.
constexpr float kCorkscrewKmh = 150.0f;

// The route the autopilot drives: a point every few metres of solid road, the
// jump speed asked from the run-up to the landing, loops left out (see LoopSection).
void buildRoute(Ctx& c) {
  const Layout& lay = c.lay;
  auto jumpSpeedAt = [&](float d) {
    for (const JumpInfo& j : lay.jumps) {
      const PieceSpan& ramp = lay.spans[std::size_t(j.rampIndex)];
      float gapEnd = j.takeoff + c.L.pieces[std::size_t(j.rampIndex)].length;
      for (const PieceSpan& s : lay.spans)
        if (s.kind == PieceKind::Gap && std::fabs(s.start - j.takeoff) < 0.01f) gapEnd = s.end;
      if (d >= ramp.start - 50.0f && d <= gapEnd + 6.0f) return j.speedKmh;
    }
    return 0.0f;
  };
  float last = -1e9f;
  const float endAt = std::min(c.L.finishAt + 25.0f, lay.length);
  for (const LayoutSample& s : lay.samples) {
    if (s.distance <= c.L.spawnAt + 1.0f || s.inLoop) continue;
    if (s.distance > endAt) break;
    bool loopExit = false;
    for (const LoopSection& l : lay.loops)
      if (std::fabs(s.distance - (l.entryDistance + loopLength(l.radius))) < 0.01f) loopExit = true;
    if (s.distance - last < 6.0f && !loopExit) continue;
    last = s.distance;
    // On a corkscrew the road's up turns round the line: points on the line itself, or the route zigzags.
    const bool rolling = c.L.pieces[std::size_t(s.piece)].kind == PieceKind::Corkscrew;
    float ask = jumpSpeedAt(s.distance);
    if (rolling) ask = ask > 0.0f ? std::min(ask, kCorkscrewKmh) : kCorkscrewKmh;
    c.out.route.push_back({s.position + (rolling ? kUp * 0.5f : s.up * 0.5f), ask});
  }
}
}  // namespace

BuiltLevel buildLevel(engine::Runtime& rt, const LevelDef& L, GameObject& parent, const BuildHooks& hooks) {
  Layout lay = layoutTrack(L);
  BuiltLevel out;
  out.name = L.name;
  out.look = L.look;
  out.length = lay.length;
  out.finishDistance = L.finishAt;
  out.loops = lay.loops;
  out.corkscrews = lay.corkscrews;
  for (const LayoutSample& s : lay.samples) out.centreLine.push_back(s);
  GameObject& root = rt.createObject("Level_" + L.name, &parent.transform());
  out.root = root.handle();
  Ctx c{rt, L, lay, hooks, root.transform(), out};

  glm::vec3 lo(1e9f), hi(-1e9f);
  for (const LayoutSample& s : lay.samples) {
    lo = glm::min(lo, s.position);
    hi = glm::max(hi, s.position);
  }
  buildRoad(c);
  buildPlatforms(c);
  buildPosts(c);
  buildGround(c, lo, hi);
  buildItems(c);
  buildStartFinish(c);
  buildScenery(c);
  buildRoute(c);
  return out;
}

void applyLook(engine::Runtime& rt, const LevelLook& look, int sky) {
  if (sky < 0 || sky >= engine::RenderSettings::kSkyCount) sky = look.skyIndex;
  auto* rs = rt.service<engine::RenderSettings>();
  if (rs) {
    rs->useSky(sky);
    rs->fog = true;
    // The file's fog is its own sky's; another sky drawn brings its horizon, a little of the level's tint kept.
    rs->fogColor = sky == look.skyIndex ? look.fogColor : glm::mix(rs->fogColor, look.fogColor, 0.2f);
    // Full fog before the fog ring at the horizon, so the far ground never ends in a line.
    rs->fogEnd = std::min(look.fogEnd, kHorizonRadius - 20.0f);
    rs->fogStart = std::min(look.fogStart, rs->fogEnd - 50.0f);
  }
  const SkySun sun = sunFor(sky);
  if (auto* l = rt.findIncludingInactive("LevelSun"))
    if (auto* d = l->getComponent<engine::DirectionalLight>()) {
      d->intensity = sun.intensity;
      d->color = sun.color;
    }
  if (auto* h = rt.findIncludingInactive("HorizonSkirtLook"))
    if (auto* r = h->getComponent<engine::MeshRenderer>(); r && rs) r->materials[0].color = rs->fogColor;
}

}  // namespace game::track
