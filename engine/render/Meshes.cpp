/*
 * Builds the basic solids and road pieces as meshes, with uvs in metres so a texture keeps its
 * scale on surfaces of different sizes. Boxes, wedges and planes are put together from flat faces,
 * each with its own vertices, so edges stay sharp. Roads and loops describe their path as a
 * function from t in 0..1 to a Frame, and sweep() samples it and skins the cross-section. Winding
 * is settled by comparing a triangle's cross product with the wanted normal, so corner order
 * rarely matters to callers.
 */
#include "engine/render/Meshes.h"

#include <cmath>
#include <functional>

#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

// Keeps every face front-facing toward `normal`, whatever order the corners came in.
void quadFacing(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, glm::vec3 normal) {
  // The first three corners stand for the whole quad, which should be close to flat. Swapping b
  // and d reverses the winding.
  glm::vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
  if (glm::dot(n, normal) >= 0)
    m.addQuad(a, b, c, d);
  else
    m.addQuad(a, d, c, b);
}

// u and v are half extents, so the corners lie at center ± u ± v and the uvs span the full
// lengths: a half extent of 2 gives 0 to 4.
void face(Mesh& m, glm::vec3 center, glm::vec3 u, glm::vec3 v, glm::vec3 normal) {
  float lu = 2 * glm::length(u), lv = 2 * glm::length(v);
  auto a = m.addVertex(center - u - v, normal, {0, 0});
  auto b = m.addVertex(center + u - v, normal, {lu, 0});
  auto c = m.addVertex(center + u + v, normal, {lu, lv});
  auto d = m.addVertex(center - u + v, normal, {0, lv});
  quadFacing(m, a, b, c, d, normal);
}

// Nothing is reordered here: the normal follows the order of the corners, so the caller must pass
// them counter-clockwise as seen from outside.
void triangleFacing(Mesh& m, glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec2 t0, glm::vec2 t1, glm::vec2 t2) {
  glm::vec3 n = glm::normalize(glm::cross(p1 - p0, p2 - p0));
  auto a = m.addVertex(p0, n, t0), b = m.addVertex(p1, n, t1), c = m.addVertex(p2, n, t2);
  m.addTriangle(a, b, c);
}

struct Frame {
  glm::vec3 pos, tangent, side, up;
};

// Sweeps a flat road cross-section along frames; v runs along the path in metres.
MeshRef sweep(const std::function<Frame(float)>& frameAt, int segments, float width, float thickness) {
  auto m = std::make_shared<Mesh>();
  std::vector<Frame> frames;
  std::vector<float> dist;
  float along = 0;
  for (int i = 0; i <= segments; ++i) {
    frames.push_back(frameAt(float(i) / float(segments)));
    // Distance adds up straight chords between samples, matching the flat segments that are drawn.
    if (i) along += glm::length(frames[i].pos - frames[i - 1].pos);
    dist.push_back(along);
  }
  float hw = width * 0.5f;
  // Adds one ribbon, two vertices per frame, with its own vertices so that neighbouring ribbons
  // keep separate normals. With sideNormal it hangs a wall of the given thickness from the edge at
  // sideA, facing outward by the sign of sideA; offsetUp and sideB then play no part.
  auto strip = [&](float offsetUp, float sideA, float sideB, bool flip, bool sideNormal) {
    std::uint32_t first = std::uint32_t(m->positions.size());
    for (int i = 0; i <= segments; ++i) {
      const Frame& f = frames[i];
      glm::vec3 n = sideNormal ? f.side * (sideA > 0 ? 1.0f : -1.0f) : f.up * (flip ? -1.0f : 1.0f);
      glm::vec3 base = f.pos + f.up * offsetUp;
      if (sideNormal) {
        m->addVertex(f.pos + f.side * sideA, n, {0, dist[i]});
        m->addVertex(f.pos + f.side * sideA - f.up * thickness, n, {thickness, dist[i]});
      } else {
        m->addVertex(base + f.side * sideA, n, {0, dist[i]});
        m->addVertex(base + f.side * sideB, n, {width, dist[i]});
      }
    }
    for (int i = 0; i < segments; ++i) {
      // Goes round the quad between frames i and i + 1: with first 0 and i 1, that is 2, 3, 5, 4.
      std::uint32_t a = first + 2 * i, b = a + 1, c = a + 3, d = a + 2;
      quadFacing(*m, a, b, c, d, m->normals[a]);
    }
  };
  strip(0, -hw, hw, false, false);
  if (thickness > 0) {
    // The road surface is range 0; underside and walls share range 1, so they can take another
    // material. Zero thickness gives the surface alone.
    m->beginSubMesh();
    strip(-thickness, -hw, hw, true, false);
    strip(0, -hw, 0, false, true);
    strip(0, hw, 0, false, true);
  }
  return m;
}

float radians(float deg) { return deg * glm::pi<float>() / 180.0f; }

Frame roadFrame(const RoadStripShape& s, float t) {
  float heading = radians(s.curveDegrees) * t;
  glm::vec3 pos;
  // A nearly straight road would divide by an angle close to zero below.
  if (std::abs(s.curveDegrees) < 1e-3f) {
    pos = {0, 0, s.length * t};
  } else {
    // Arc length over angle gives the radius: 100 m through 90 degrees is about 63.7, ending at x
    // = z = 63.7. A negative curve makes both r and heading negative, so the road still goes
    // forward but bends toward -x.
    float r = s.length / radians(s.curveDegrees);
    pos = {r * (1 - std::cos(heading)), 0, r * std::sin(heading)};
  }
  pos.y = s.rise * t;
  glm::vec3 dir{std::sin(heading), 0, std::cos(heading)};
  // length is measured on the ground, so the climb is added to the direction before normalising.
  glm::vec3 tangent = glm::normalize(dir * s.length + glm::vec3(0, s.rise, 0));
  glm::vec3 side{std::cos(heading), 0, -std::sin(heading)};
  float bank = radians(s.bankStartDegrees + (s.bankEndDegrees - s.bankStartDegrees) * t);
  // Roll about the travel direction; the -x edge goes up for positive bank.
  side = side * std::cos(bank) - glm::vec3(0, 1, 0) * std::sin(bank);
  // After the bank and the climb, side may no longer be perpendicular to tangent; the two cross
  // products make the three axes square again.
  glm::vec3 up = glm::normalize(glm::cross(tangent, side));
  side = glm::normalize(glm::cross(up, tangent));
  return {pos, tangent, side, up};
}

}  // namespace

MeshRef makeBox(glm::vec3 size) {
  auto m = std::make_shared<Mesh>();
  glm::vec3 h = size * 0.5f;
  face(*m, {h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0}, {1, 0, 0});
  face(*m, {-h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0}, {-1, 0, 0});
  face(*m, {0, h.y, 0}, {h.x, 0, 0}, {0, 0, h.z}, {0, 1, 0});
  face(*m, {0, -h.y, 0}, {h.x, 0, 0}, {0, 0, h.z}, {0, -1, 0});
  face(*m, {0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0}, {0, 0, 1});
  face(*m, {0, 0, -h.z}, {h.x, 0, 0}, {0, h.y, 0}, {0, 0, -1});
  return m;
}

// The base sits at y = 0, centred in x and z, and the height grows from nothing at -z to size.y at
// +z.
MeshRef makeWedge(glm::vec3 size) {
  auto m = std::make_shared<Mesh>();
  float x = size.x * 0.5f, y = size.y, z = size.z * 0.5f;
  face(*m, {0, 0, 0}, {x, 0, 0}, {0, 0, z}, {0, -1, 0});
  face(*m, {0, y * 0.5f, z}, {x, 0, 0}, {0, y * 0.5f, 0}, {0, 0, 1});
  // The slope: its normal leans back toward -z.
  glm::vec3 n = glm::normalize(glm::vec3(0, size.z, -size.y));
  // The slope's uv follows its true length: 4 long and 3 high gives 5.
  float slopeLen = std::sqrt(size.z * size.z + size.y * size.y);
  auto a = m->addVertex({-x, 0, -z}, n, {0, 0});
  auto b = m->addVertex({x, 0, -z}, n, {size.x, 0});
  auto c = m->addVertex({x, y, z}, n, {size.x, slopeLen});
  auto d = m->addVertex({-x, y, z}, n, {0, slopeLen});
  quadFacing(*m, a, b, c, d, n);
  for (float sx : {-x, x}) {
    glm::vec3 p0{sx, 0, -z}, p1{sx, 0, z}, p2{sx, y, z};
    glm::vec3 nn = glm::cross(p1 - p0, p2 - p0);
    // In this order the cross product points to -x, so the +x side has two corners swapped to face
    // outward.
    if ((nn.x > 0) != (sx > 0)) std::swap(p1, p2);
    triangleFacing(*m, p0, p1, p2, {p0.z, p0.y}, {p1.z, p1.y}, {p2.z, p2.y});
  }
  return m;
}

MeshRef makeCylinder(float radius, float height, int segments) {
  auto m = std::make_shared<Mesh>();
  float hy = height * 0.5f;
  float circumference = 2 * glm::pi<float>() * radius;
  // The first column is repeated at the end, so u reaches the full circumference there instead of
  // running back to 0 across the last quad. segments divides the angle and must not be zero.
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * glm::pi<float>() * float(i) / float(segments);
    glm::vec3 n{std::cos(a), 0, std::sin(a)};
    m->addVertex(n * radius + glm::vec3(0, -hy, 0), n, {circumference * float(i) / float(segments), 0});
    m->addVertex(n * radius + glm::vec3(0, hy, 0), n, {circumference * float(i) / float(segments), height});
  }
  for (int i = 0; i < segments; ++i) {
    std::uint32_t a = 2 * i, b = a + 2, c = a + 3, d = a + 1;
    // The sum of both edge normals points outward through the middle of the quad.
    quadFacing(*m, a, b, c, d, m->normals[a] + m->normals[b]);
  }
  for (float sy : {-1.0f, 1.0f}) {
    glm::vec3 n{0, sy, 0};
    // The caps need their own vertices, as the wall's normals point sideways.
    auto center = m->addVertex({0, hy * sy, 0}, n, {0, 0});
    std::uint32_t first = std::uint32_t(m->positions.size());
    for (int i = 0; i <= segments; ++i) {
      float a = 2 * glm::pi<float>() * float(i) / float(segments);
      glm::vec3 p{std::cos(a) * radius, hy * sy, std::sin(a) * radius};
      m->addVertex(p, n, {p.x, p.z});
    }
    for (int i = 0; i < segments; ++i) {
      std::uint32_t p = first + i, q = first + i + 1;
      // Seen from above and below the same ring runs in opposite directions, so the order is
      // chosen for each cap.
      glm::vec3 nn = glm::cross(m->positions[p] - m->positions[center], m->positions[q] - m->positions[center]);
      if (glm::dot(nn, n) >= 0)
        m->addTriangle(center, p, q);
      else
        m->addTriangle(center, q, p);
    }
  }
  return m;
}

MeshRef makePlane(float width, float depth) {
  auto m = std::make_shared<Mesh>();
  face(*m, {0, 0, 0}, {width * 0.5f, 0, 0}, {0, 0, depth * 0.5f}, {0, 1, 0});
  return m;
}

MeshRef makeRoadStrip(const RoadStripShape& s) {
  // At least one segment, since sweep() divides by the count.
  int segs = std::max(1, s.segments);
  return sweep([&](float t) { return roadFrame(s, t); }, segs, s.width, s.thickness);
}

RoadFrame roadStripEnd(const RoadStripShape& s) {
  // Evaluates the path itself at t = 1, so the end matches the last frame of the mesh whatever the
  // segment count.
  Frame f = roadFrame(s, 1.0f);
  return {f.pos, s.curveDegrees, s.bankEndDegrees};
}

MeshRef makeLoop(float radius, float width, float sideShift, int segments, float thickness) {
  auto frameAt = [=](float t) {
    float a = 2 * glm::pi<float>() * t;
    // Starts at the bottom, reaches y = 2 * radius at t = 0.5 and comes back down, moved sideways
    // by sideShift so that exit and entry can lie side by side.
    glm::vec3 pos{sideShift * t, radius * (1 - std::cos(a)), radius * std::sin(a)};
    glm::vec3 tangent =
        glm::normalize(glm::vec3(sideShift / (2 * glm::pi<float>()), radius * std::sin(a), radius * std::cos(a)));
    // Points to the loop's axis at the same x, which makes the road surface face the inside:
    // upward at the bottom, downward at the top.
    glm::vec3 inward = glm::normalize(glm::vec3(0, radius, 0) - glm::vec3(0, pos.y, pos.z));
    glm::vec3 side = glm::normalize(glm::cross(inward, tangent));
    glm::vec3 up = glm::normalize(glm::cross(tangent, side));
    return Frame{pos, tangent, side, up};
  };
  return sweep(frameAt, std::max(8, segments), width, thickness);
}

}  // namespace engine
