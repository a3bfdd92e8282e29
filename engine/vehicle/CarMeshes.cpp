/*
 * Turns a car's spec into flat-shaded body and wheel meshes made of eight-cornered blocks, with
 * materials to match. Builder first reduces the spec to a few heights and z profiles; its steps
 * then add blocks to one mesh per CarPart, and build() joins those as sub-meshes. carPartSlot sets
 * the slot order for both the mesh and carBodyMaterials, so colours land on the right parts only
 * while both use it. attachCarLooks takes the meshes from a cache registered with the runtime and
 * hangs them on objects created beforehand. Colours live in the materials alone, which lets cars
 * of one shape share a mesh.
 */
#include "engine/vehicle/CarMeshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/vehicle/CarVisual.h"

namespace engine {
namespace {

// Sizes the arrays that are indexed by the CarPart value itself, so Count has to stay the last
// enumerator and Paint the first (carPartSlot subtracts one from the others).
constexpr int kParts = int(CarPart::Count);

// One body style as proportions; lengths along the car are shares of its
// length (0 the tail, 1 the nose), heights in metres unless said otherwise.
struct Shape {
  float belt;          // top of the lower body, share of the box height above the sill
  float cabin;         // least greenhouse height
  float base0, base1;  // greenhouse foot, tail to nose
  float roof0, roof1;  // roof, tail to nose
  float noseDrop;      // bonnet front below the belt
  float deckDrop;      // boot lid below the belt
  float roofInset;     // roof sides in from the body sides
  bool spoiler;
};

// Each row gives the Shape fields in declaration order, so a new field needs its value at the same
// place in every row. On a 4 m Coupe the greenhouse foot runs from 0.96 m to 2.48 m ahead of the
// tail and the roof from 1.32 m to 2.08 m, which slopes the rear glass over 36 cm and the
// windscreen over 40 cm.
Shape shapeOf(CarBodyStyle s) {
  switch (s) {
    case CarBodyStyle::Coupe: return {0.55f, 0.40f, 0.24f, 0.62f, 0.33f, 0.52f, 0.10f, 0.04f, 0.22f, false};
    case CarBodyStyle::Van: return {0.42f, 0.55f, 0.03f, 0.70f, 0.05f, 0.60f, 0.14f, 0.00f, 0.12f, false};
    case CarBodyStyle::Sports: return {0.60f, 0.34f, 0.22f, 0.60f, 0.34f, 0.49f, 0.14f, 0.02f, 0.26f, true};
    case CarBodyStyle::Hatch: return {0.50f, 0.46f, 0.05f, 0.66f, 0.10f, 0.50f, 0.10f, 0.00f, 0.18f, false};
    case CarBodyStyle::Buggy: return {0.45f, 0.62f, 0.30f, 0.66f, 0.34f, 0.58f, 0.20f, 0.00f, 0.10f, false};
    case CarBodyStyle::Muscle: return {0.62f, 0.36f, 0.16f, 0.50f, 0.24f, 0.42f, 0.05f, 0.00f, 0.22f, false};
    case CarBodyStyle::Rally: return {0.50f, 0.44f, 0.07f, 0.64f, 0.13f, 0.50f, 0.10f, 0.00f, 0.18f, true};
    case CarBodyStyle::Pickup: return {0.70f, 0.52f, 0.44f, 0.70f, 0.46f, 0.64f, 0.06f, 0.00f, 0.12f, false};
    case CarBodyStyle::Wedge: return {0.55f, 0.30f, 0.28f, 0.70f, 0.40f, 0.54f, 0.26f, 0.00f, 0.28f, true};
    case CarBodyStyle::Micro: return {0.45f, 0.52f, 0.06f, 0.80f, 0.12f, 0.62f, 0.10f, 0.00f, 0.12f, false};
  }
  // A value outside the enum gets the Coupe proportions. The call goes one level deep, because the
  // Coupe case returns.
  return shapeOf(CarBodyStyle::Coupe);
}

using Hexa = std::array<glm::vec3, 8>;  // bottom ring then top ring: rear-left, rear-right, front-right, front-left

// Flat-shaded, outward-facing faces whatever the corners' order; collapsed faces are skipped.
void hexa(Mesh& m, const Hexa& c) {
  // The mean of the corners serves as a point inside the block, and a normal that faces it is
  // turned round below. This needs a convex block.
  glm::vec3 centre(0.0f);
  for (auto& p : c) centre += p * 0.125f;
  static constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                       {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  for (auto& f : kFaces) {
    glm::vec3 p0 = c[f[0]], p1 = c[f[1]], p2 = c[f[2]], p3 = c[f[3]];
    // The product of the diagonals still gives a normal when two neighbouring corners coincide and
    // the face is a triangle. Its length is twice the area of a flat face, so the next test drops
    // faces below about 5 square millimetres before they could be normalised into garbage.
    glm::vec3 n = glm::cross(p2 - p0, p3 - p1);
    if (glm::dot(n, n) < 1e-10f) continue;
    n = glm::normalize(n);
    if (glm::dot(n, (p0 + p1 + p2 + p3) * 0.25f - centre) < 0.0f) n = -n;
    // Projects along the axis the normal leans to most, so texture coordinates are in metres and a
    // pattern keeps its scale on blocks of any size.
    auto uv = [&](glm::vec3 p) {
      glm::vec3 a = glm::abs(n);
      return a.x > a.y && a.x > a.z ? glm::vec2(p.z, p.y) : a.y > a.z ? glm::vec2(p.x, p.z) : glm::vec2(p.x, p.y);
    };
    // Every face gets four vertices of its own. Sharing them with the neighbouring faces would
    // leave one normal per corner and lose the flat shading.
    auto a = m.addVertex(p0, n, uv(p0)), b = m.addVertex(p1, n, uv(p1)), cc = m.addVertex(p2, n, uv(p2)),
         d = m.addVertex(p3, n, uv(p3));
    // The normal is settled by now, so the winding follows it: when the corners run the other way
    // round, the quad is emitted in reverse.
    if (glm::dot(glm::cross(p1 - p0, p2 - p0), n) >= 0.0f)
      m.addQuad(a, b, cc, d);
    else
      m.addQuad(a, d, cc, b);
  }
}

void box(Mesh& m, glm::vec3 centre, glm::vec3 size) {
  glm::vec3 h = size * 0.5f;
  Hexa c;
  for (int i = 0; i < 8; ++i) {
    // The signs walk round the ring as Hexa expects: 0 is (-x, -z), 1 is (+x, -z), 2 is (+x, +z)
    // and 3 is (-x, +z). Corners 4 to 7 repeat this on top.
    float sx = (i % 4 == 1 || i % 4 == 2) ? 1.0f : -1.0f;
    float sz = (i % 4 >= 2) ? 1.0f : -1.0f;
    c[i] = centre + glm::vec3(sx * h.x, i >= 4 ? h.y : -h.y, sz * h.z);
  }
  hexa(m, c);
}

// A square tube from a to b: roll cages, bull bars, pillars, struts.
void bar(Mesh& m, glm::vec3 a, glm::vec3 b, float thick) {
  glm::vec3 d = b - a;
  if (glm::dot(d, d) < 1e-8f) return;
  glm::vec3 ax = glm::normalize(d);
  // A bar parallel to the reference would make the cross product zero and its normalisation NaN,
  // so bars within about 26 degrees of vertical are measured against x instead of y.
  glm::vec3 ref = std::abs(ax.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  glm::vec3 u = glm::normalize(glm::cross(ax, ref)) * (thick * 0.5f);
  glm::vec3 v = glm::normalize(glm::cross(u, ax)) * (thick * 0.5f);
  hexa(m, {a - u - v, a + u - v, b + u - v, b - u - v, a - u + v, a + u + v, b + u + v, b - u + v});
}

// A cross-section of the lower body at one z: sill and top heights, half widths at both.
struct Ring {
  float z, bottom, top, halfBottom, halfTop;
};

// r is the rear section and f the front one. x shifts the block sideways, which stripe() uses to
// lay bands off the centre line.
void between(Mesh& m, const Ring& r, const Ring& f, float x = 0.0f) {
  hexa(m, {glm::vec3(x - r.halfBottom, r.bottom, r.z), glm::vec3(x + r.halfBottom, r.bottom, r.z),
           glm::vec3(x + f.halfBottom, f.bottom, f.z), glm::vec3(x - f.halfBottom, f.bottom, f.z),
           glm::vec3(x - r.halfTop, r.top, r.z), glm::vec3(x + r.halfTop, r.top, r.z),
           glm::vec3(x + f.halfTop, f.top, f.z), glm::vec3(x - f.halfTop, f.top, f.z)});
}

// Piecewise-linear height over z through (z, y) points sorted by z.
float along(const std::vector<glm::vec2>& pts, float z) {
  // Needs at least one point. Beyond either end the end height simply continues; nothing is
  // extrapolated.
  if (z <= pts.front().x) return pts.front().y;
  for (std::size_t i = 1; i < pts.size(); ++i)
    if (z <= pts[i].x) {
      float t = (z - pts[i - 1].x) / std::max(1e-5f, pts[i].x - pts[i - 1].x);
      return pts[i - 1].y + (pts[i].y - pts[i - 1].y) * t;
    }
  return pts.back().y;
}

// Builds one body, once: the steps append to the part meshes, so a second build() would double the
// geometry. It holds the spec by reference, so the spec must outlive it. Coordinates are the car's
// local space with the origin at the centre of the body box, hence a sill at -H/2.
struct Builder {
  const CarSpec& spec;
  Shape s;
  std::array<Mesh, kParts> part;
  float W, H, L, zr, zf, sill, belt, roof, halfW, wheelTop, archTop;
  std::vector<glm::vec2> topLine, bottomLine;
  std::vector<float> axles;

  Mesh& operator[](CarPart p) { return part[int(p)]; }
  float zAt(float share) const { return zr + L * share; }
  float topAt(float z) const { return along(topLine, z); }

  explicit Builder(const CarSpec& c) : spec(c), s(shapeOf(c.body)) {
    W = c.bodySize.x;
    H = c.bodySize.y;
    L = c.bodySize.z;
    zr = -L * 0.5f;
    zf = L * 0.5f;
    sill = -H * 0.5f;
    float r = c.setup.wheelRadius;
    // With no wheels these extremes drop out of the max and min calls below, and the belt and half
    // width come from the box alone.
    wheelTop = -1e9f;
    float innerX = 1e9f;
    for (auto& w : c.setup.wheels) {
      wheelTop = std::max(wheelTop, w.position.y + r);
      innerX = std::min(innerX, std::abs(w.position.x) - c.setup.wheelWidth * 0.5f);
      // Wheels within 5 cm of each other along z count as one axle, so a left and right pair
      // yields a single arch in the profile.
      if (std::none_of(axles.begin(), axles.end(), [&](float z) { return std::abs(z - w.position.z) < 0.05f; }))
        axles.push_back(w.position.z);
    }
    archTop = wheelTop + 0.03f;
    bool open = c.body == CarBodyStyle::Buggy;
    // A buggy's tub sits between its wheels; everything else covers them with arches.
    halfW = open ? std::min(W * 0.5f, innerX - 0.05f) : W * 0.5f;
    belt = sill + s.belt * H;
    // Keeps 14 cm of body above the tyres, and so 11 cm above the arches. For a Coupe 1.2 m high
    // with wheel centres at -0.2 and a radius of 0.36, the share puts the belt at 0.06, but the
    // wheel tops at 0.16 raise it to 0.30; the 0.40 cabin then lifts the roof from 0.60 to 0.70.
    if (!open) belt = std::max(belt, wheelTop + 0.14f);
    roof = std::max(H * 0.5f, belt + s.cabin);

    float base0 = zAt(s.base0), base1 = zAt(s.base1);
    float nose = belt - s.noseDrop, deck = belt - s.deckDrop;
    // The floor lies 35 cm below the belt, or higher when it would come closer than 6 cm to the
    // arch tops. Since the belt is at least 11 cm above the arches, the floor stays at least 5 cm
    // below the belt.
    if (c.body == CarBodyStyle::Pickup) deck = std::max(belt - 0.35f, archTop + 0.06f);  // the bed floor
    topLine = {{zr, deck - 0.06f}, {zr + 0.12f, deck}, {base0 - 0.02f, c.body == CarBodyStyle::Pickup ? deck : belt},
               {base0, belt},      {base1, belt},      {zf - 0.14f, nose},
               {zf, nose - 0.08f}};
    // Index 5 is the point 14 cm behind the nose. This has to come before the sort, which may move
    // points.
    if (c.body == CarBodyStyle::Wedge) topLine[5].y = nose - 0.04f;
    // along() needs rising z, and distances in metres can overtake those given as shares. On a 4.5
    // m Van the point just behind the greenhouse lies 11.5 cm from the tail, short of the deck
    // point at 12 cm.
    std::sort(topLine.begin(), topLine.end(), [](auto a, auto b) { return a.x < b.x; });
    bottomLine = {{zr, sill + 0.1f}, {zr + 0.25f, sill}, {zf - 0.3f, sill}, {zf, sill + 0.12f}};
  }

  // Underside height at z. It applies across the full width, so an arch is a tunnel from one side
  // to the other. The Buggy has no arches, as its tub sits between the wheels.
  float bottomAt(float z) const {
    float y = along(bottomLine, z);
    if (spec.body == CarBodyStyle::Buggy) return y;
    // Half the arch's length at the sill, 7 cm more than the tyre's radius. The arch is flat out
    // to 0.55 of it and then slopes down. With a radius of 0.36 it is 0.43: full height up to
    // 0.2365 from the axle, about two thirds of the rise at 0.30, and back at the sill at 0.43.
    float a = spec.setup.wheelRadius + 0.07f;
    for (float w : axles) {
      float d = std::abs(z - w);
      if (d < a * 0.55f)
        y = std::max(y, archTop);
      else if (d < a)
        y = std::max(y, sill + (archTop - sill) * (a - d) / (a * 0.45f));
    }
    return y;
  }

  void lowerBody() {
    // Gathers the z of every bend in the top line, the underside and the arches, so that straight
    // slices between them follow the profiles. A bend added only in bottomAt() would be cut across
    // unless its z is added here too.
    std::vector<float> zs;
    for (auto& p : topLine) zs.push_back(p.x);
    for (auto& p : bottomLine) zs.push_back(p.x);
    float a = spec.setup.wheelRadius + 0.07f;
    if (spec.body != CarBodyStyle::Buggy)
      for (float w : axles)
        for (float k : {-1.0f, -0.55f, 0.55f, 1.0f}) zs.push_back(w + k * a);
    std::sort(zs.begin(), zs.end());
    std::vector<Ring> rings;
    for (float z : zs) {
      // Arches close to the ends can reach past the body. Clamping folds those points onto the
      // end, and the next line drops sections less than 1 mm apart, which would only make slivers.
      z = std::clamp(z, zr, zf);
      if (!rings.empty() && z - rings.back().z < 1e-3f) continue;
      float b = bottomAt(z);
      // The nose and tail taper a little in plan so the ends do not read as a brick.
      float end = std::min(z - zr, zf - z);
      float taper = end < 0.3f ? 0.06f * (1.0f - end / 0.3f) : 0.0f;
      // The top is held 8 cm or more above the underside, so a high arch cannot pinch a slice flat
      // or turn it inside out. The upper edge comes in 4 cm further than the lower, which leans
      // the sides inwards.
      rings.push_back({z, b, std::max(topAt(z), b + 0.08f), halfW - taper, halfW - taper - 0.04f});
    }
    for (std::size_t i = 1; i < rings.size(); ++i) between((*this)[CarPart::Paint], rings[i - 1], rings[i]);
  }

  // The tyres stand out past the body sides (carWheelOutset); a dark lip over each
  // covers the part that sticks out, so they read as arched wheels, not glued-on discs.
  void flares() {
    if (spec.body == CarBodyStyle::Buggy) return;
    const float out = carWheelOutset(spec);
    for (auto& w : spec.setup.wheels) {
      const float sx = w.position.x < 0.0f ? -1.0f : 1.0f;
      const float outer = std::abs(w.position.x) + out + spec.setup.wheelWidth * 0.5f;
      // The lip starts 2 cm inside the body side and ends 2 cm beyond the tyre. With halfW 0.9, a
      // wheel at 0.75, an outset of 0.176 and a tyre 0.26 wide, the tyre ends at 1.056; the lip is
      // 0.196 wide and spans 0.88 to 1.076.
      const float width = std::max(outer - halfW + 0.04f, 0.06f);
      Mesh& trim = (*this)[CarPart::Trim];
      box(trim, {sx * (halfW - 0.02f + width * 0.5f), archTop + 0.02f, w.position.z},
          {width, 0.07f, spec.setup.wheelRadius * 2.1f});
      box(trim, {sx * (halfW - 0.04f + width), archTop - 0.05f, w.position.z},
          {0.04f, 0.12f, spec.setup.wheelRadius * 2.1f});  // the lip's outer edge turns down
    }
  }

  void greenhouse() {
    float b0 = zAt(s.base0), b1 = zAt(s.base1), t0 = zAt(s.roof0), t1 = zAt(s.roof1);
    float wb = halfW - 0.07f, wt = halfW - s.roofInset;
    // The glass starts 1 cm below the belt, sunk into the lower body, so no gap shows along the
    // joint.
    float yb = belt - 0.01f;
    hexa((*this)[CarPart::Glass],
         {glm::vec3(-wb, yb, b0), glm::vec3(wb, yb, b0), glm::vec3(wb, yb, b1), glm::vec3(-wb, yb, b1),
          glm::vec3(-wt, roof, t0), glm::vec3(wt, roof, t0), glm::vec3(wt, roof, t1), glm::vec3(-wt, roof, t1)});
    // A painted roof and pillars frame the glass so it reads as windows.
    Mesh& roofPart = spec.body == CarBodyStyle::Micro ? (*this)[CarPart::Accent] : (*this)[CarPart::Paint];
    hexa(roofPart, {glm::vec3(-wt - 0.02f, roof - 0.01f, t0 - 0.03f), glm::vec3(wt + 0.02f, roof - 0.01f, t0 - 0.03f),
                    glm::vec3(wt + 0.02f, roof - 0.01f, t1 + 0.03f), glm::vec3(-wt - 0.02f, roof - 0.01f, t1 + 0.03f),
                    glm::vec3(-wt + 0.02f, roof + 0.05f, t0), glm::vec3(wt - 0.02f, roof + 0.05f, t0),
                    glm::vec3(wt - 0.02f, roof + 0.05f, t1), glm::vec3(-wt + 0.02f, roof + 0.05f, t1)});
    Mesh& paint = (*this)[CarPart::Paint];
    for (float sx : {-1.0f, 1.0f}) {
      // Pillars are centred on the edges of the glass block, so part of their thickness stands
      // proud of the panes.
      bar(paint, {sx * wb, yb, b1}, {sx * wt, roof, t1}, 0.07f);
      bar(paint, {sx * wb, yb, b0}, {sx * wt, roof, t0}, 0.09f);
      float mb = (b0 + b1) * 0.5f, mt = (t0 + t1) * 0.5f;
      bar(paint, {sx * (wb + 0.005f), yb, mb}, {sx * (wt + 0.005f), roof, mt}, 0.06f);
      box(paint, {sx * (halfW + 0.06f), belt + 0.08f, b1 - 0.12f}, {0.12f, 0.08f, 0.14f});  // mirrors
    }
  }

  void rollCage() {
    float b0 = zAt(s.base0), b1 = zAt(s.base1), t0 = zAt(s.roof0), t1 = zAt(s.roof1);
    float w = halfW - 0.08f;
    // The cage is the buggy's silhouette: in the accent colour it reads on any paint.
    Mesh& trim = (*this)[CarPart::Accent];
    for (float sx : {-1.0f, 1.0f}) {
      // Corners of the cage on this side: feet on the belt at the greenhouse foot, heads 8 cm
      // further in at roof height. Here rt is the rear top corner.
      glm::vec3 fb{sx * w, belt, b1}, ft{sx * (w - 0.08f), roof, t1}, rb{sx * w, belt, b0},
          rt{sx * (w - 0.08f), roof, t0};
      bar(trim, fb, ft, 0.06f);
      bar(trim, rb, rt, 0.06f);
      bar(trim, ft, rt, 0.06f);
      bar(trim, rb, {sx * w, belt, zr + 0.2f}, 0.05f);  // rear stays
    }
    bar(trim, {-(w - 0.08f), roof, t1}, {w - 0.08f, roof, t1}, 0.06f);
    bar(trim, {-(w - 0.08f), roof, t0}, {w - 0.08f, roof, t0}, 0.06f);
    bar(trim, {-(w - 0.08f), roof, t0}, {w - 0.08f, roof, t1}, 0.05f);
    box(trim, {0, belt + 0.22f, b0 + 0.18f}, {halfW * 1.2f, 0.45f, 0.12f});  // seat backs
    box(trim, {0, belt + 0.15f, zr + 0.45f}, {halfW * 0.9f, 0.3f, 0.55f});   // engine
    box((*this)[CarPart::Accent], {0, belt + 0.33f, zr + 0.45f}, {halfW * 0.5f, 0.08f, 0.3f});
    box((*this)[CarPart::Glass], {0, belt + 0.2f, b1 - 0.02f}, {halfW * 1.3f, 0.3f, 0.03f});  // low screen
    for (auto& wpos : spec.setup.wheels) {
      glm::vec3 p = wpos.position;
      // A flat guard whose underside clears the tyre by 7 cm, carried by the strut below. It can
      // use the spec's wheel position directly, because carWheelOutset is 0 for the Buggy.
      box(trim, {p.x, p.y + spec.setup.wheelRadius + 0.09f, p.z},
          {spec.setup.wheelWidth + 0.1f, 0.04f, spec.setup.wheelRadius * 1.7f});
      bar(trim, {p.x * 0.6f, belt - 0.05f, p.z}, {p.x, p.y + spec.setup.wheelRadius + 0.08f, p.z}, 0.05f);
    }
  }

  void pickupBed() {
    // The sample is taken 20 cm in from the tail, past the 12 cm over which the deck rises, so it
    // reads the level floor. With the floor 35 cm under the belt, the walls come out 43 cm high.
    float front = zAt(s.base0) - 0.04f, floor = topAt(zr + 0.2f);
    float top = belt + 0.08f;
    Mesh& paint = (*this)[CarPart::Paint];
    for (float sx : {-1.0f, 1.0f})
      box(paint, {sx * (halfW - 0.04f), (floor + top) * 0.5f, (zr + front) * 0.5f}, {0.08f, top - floor, front - zr});
    box(paint, {0, (floor + top) * 0.5f, zr + 0.04f}, {halfW * 2.0f, top - floor, 0.08f});
    box(paint, {0, (floor + top) * 0.5f, front - 0.04f}, {halfW * 2.0f, top - floor, 0.08f});
    box((*this)[CarPart::Trim], {0, floor + 0.01f, (zr + front) * 0.5f},
        {halfW * 2.0f - 0.16f, 0.02f, front - zr - 0.16f});
  }

  void frontAndRear() {
    Mesh& trim = (*this)[CarPart::Trim];
    // Chrome bumpers for the old-school coupe, black plastic for the rest.
    Mesh& bumper = spec.body == CarBodyStyle::Coupe ? (*this)[CarPart::Accent] : trim;
    float bumperY = sill + 0.1f;
    box(bumper, {0, bumperY, zf - 0.02f}, {halfW * 2.0f - 0.06f, 0.12f, 0.14f});
    // From the chase camera the tail is what shows: a thin bumper over a dark valance with two
    // pipes, not one pale plank across the car.
    box(bumper, {0, bumperY + 0.03f, zr + 0.02f}, {halfW * 2.0f - 0.06f, 0.06f, 0.14f});
    box(trim, {0, bumperY - 0.05f, zr + 0.03f}, {halfW * 2.0f - 0.16f, 0.1f, 0.1f});
    for (float sx : {-1.0f, 1.0f}) box(trim, {sx * halfW * 0.45f, bumperY - 0.07f, zr - 0.04f}, {0.1f, 0.08f, 0.12f});
    // Lamps and grille are placed from the profile heights at the two ends, so they follow any
    // change to the belt, noseDrop or deckDrop.
    float noseTop = topAt(zf), tailTop = topAt(zr);
    float noseMid = (noseTop + bottomAt(zf)) * 0.5f;
    box(trim, {0, noseMid, zf}, {halfW * 0.8f, std::max(0.06f, (noseTop - bumperY) * 0.45f), 0.04f});  // grille
    float lampW = spec.body == CarBodyStyle::Micro ? 0.22f : 0.32f;
    float lampH = spec.body == CarBodyStyle::Micro ? 0.18f : 0.08f;
    for (float sx : {-1.0f, 1.0f}) {
      box((*this)[CarPart::HeadLamp], {sx * (halfW - 0.22f), noseTop - lampH * 0.5f - 0.03f, zf - 0.01f},
          {lampW, lampH, 0.06f});
      box((*this)[CarPart::TailLamp], {sx * (halfW - 0.25f), tailTop - 0.09f, zr + 0.01f}, {0.42f, 0.12f, 0.06f});
    }
    // The extra lamps go into the HeadLamp part and so share its glowing material.
    if (spec.body == CarBodyStyle::Rally)
      for (float x : {-0.45f, -0.15f, 0.15f, 0.45f})
        box((*this)[CarPart::HeadLamp], {x, bumperY + 0.13f, zf + 0.05f}, {0.16f, 0.14f, 0.05f});
  }

  void wing() {
    Mesh& struts = (*this)[CarPart::Trim];
    Mesh& blade = (*this)[CarPart::Accent];
    float z = zr + 0.22f, deck = topAt(z);
    float lift = spec.body == CarBodyStyle::Wedge ? 0.32f : 0.24f;
    for (float sx : {-1.0f, 1.0f})
      bar(struts, {sx * halfW * 0.55f, deck - 0.02f, z + 0.05f}, {sx * halfW * 0.55f, deck + lift, z}, 0.05f);
    box(blade, {0, deck + lift + 0.02f, z - 0.04f}, {halfW * 2.0f - 0.05f, 0.04f, 0.34f});
    for (float sx : {-1.0f, 1.0f})
      box(blade, {sx * (halfW - 0.02f), deck + lift - 0.02f, z - 0.04f}, {0.03f, 0.16f, 0.38f});
  }

  // A thin band laid on the lower body's top line between z0 and z1.
  void stripe(Mesh& m, float x, float halfWidth, float z0, float z1) {
    // Each of the eight slabs runs straight between the heights sampled at its ends. The underside
    // is sunk 5 mm to leave no gap, and the top stands 8 mm proud so that it does not flicker
    // against the paint at the same depth.
    const int n = 8;
    for (int i = 0; i < n; ++i) {
      float za = z0 + (z1 - z0) * float(i) / n, zb = z0 + (z1 - z0) * float(i + 1) / n;
      between(m, {za, topAt(za) - 0.005f, topAt(za) + 0.008f, halfWidth, halfWidth},
              {zb, topAt(zb) - 0.005f, topAt(zb) + 0.008f, halfWidth, halfWidth}, x);
    }
  }

  void extras() {
    Mesh& trim = (*this)[CarPart::Trim];
    Mesh& accent = (*this)[CarPart::Accent];
    float b0 = zAt(s.base0), b1 = zAt(s.base1), t0 = zAt(s.roof0), t1 = zAt(s.roof1);
    float wt = halfW - s.roofInset;
    switch (spec.body) {
      case CarBodyStyle::Muscle: {
        float z = (b1 + zf) * 0.5f;
        box(trim, {0, topAt(z) + 0.06f, z}, {0.5f, 0.12f, 0.6f});  // bonnet scoop
        for (float x : {-0.18f, 0.18f}) {
          stripe(accent, x, 0.06f, b1 + 0.02f, zf - 0.01f);
          stripe(accent, x, 0.06f, zr + 0.01f, b0 - 0.02f);
          box(accent, {x, roof + 0.055f, (t0 + t1) * 0.5f}, {0.12f, 0.012f, t1 - t0});
        }
        // A ramp rather than a box: its top is 10 cm above the deck at the tail and falls to 1 cm
        // above it 40 cm further forward.
        hexa((*this)[CarPart::Paint], {glm::vec3(-halfW + 0.05f, topAt(zr + 0.1f) - 0.01f, zr + 0.02f),
                                       glm::vec3(halfW - 0.05f, topAt(zr + 0.1f) - 0.01f, zr + 0.02f),
                                       glm::vec3(halfW - 0.05f, topAt(zr + 0.4f) - 0.01f, zr + 0.4f),
                                       glm::vec3(-halfW + 0.05f, topAt(zr + 0.4f) - 0.01f, zr + 0.4f),
                                       glm::vec3(-halfW + 0.05f, topAt(zr + 0.1f) + 0.1f, zr + 0.04f),
                                       glm::vec3(halfW - 0.05f, topAt(zr + 0.1f) + 0.1f, zr + 0.04f),
                                       glm::vec3(halfW - 0.05f, topAt(zr + 0.4f) + 0.01f, zr + 0.4f),
                                       glm::vec3(-halfW + 0.05f, topAt(zr + 0.4f) + 0.01f, zr + 0.4f)});  // ducktail
        break;
      }
      case CarBodyStyle::Van:
        for (float sx : {-1.0f, 1.0f})
          bar(trim, {sx * (wt - 0.06f), roof + 0.12f, t0 + 0.1f}, {sx * (wt - 0.06f), roof + 0.12f, t1 - 0.1f}, 0.05f);
        for (float z : {t0 + 0.3f, (t0 + t1) * 0.5f, t1 - 0.3f})
          bar(trim, {-(wt - 0.06f), roof + 0.08f, z}, {wt - 0.06f, roof + 0.08f, z}, 0.04f);
        for (float sx : {-1.0f, 1.0f}) box(trim, {sx * (halfW + 0.01f), sill + 0.18f, 0.0f}, {0.03f, 0.14f, L * 0.5f});
        break;
      case CarBodyStyle::Rally:
        box(trim, {0, roof + 0.09f, (t0 + t1) * 0.5f + 0.1f}, {0.4f, 0.08f, 0.4f});  // roof scoop
        for (float sx : {-1.0f, 1.0f})
          box(accent, {sx * (halfW + 0.004f), (sill + belt) * 0.5f, 0.0f}, {0.01f, 0.1f, L * 0.7f});
        // The flaps hang 10 cm behind the tyre and reach from 0.3 of the radius above the axle to
        // 0.7 below it.
        for (auto& w : spec.setup.wheels)
          box(trim,
              {w.position.x, w.position.y - spec.setup.wheelRadius * 0.2f,
               w.position.z - spec.setup.wheelRadius - 0.1f},
              {spec.setup.wheelWidth, spec.setup.wheelRadius * 1.0f, 0.02f});  // mud flaps
        break;
      case CarBodyStyle::Pickup:
        box(trim, {0, roof + 0.1f, t1 - 0.15f}, {wt * 2.0f, 0.08f, 0.12f});  // light bar
        for (float x : {-0.45f, -0.15f, 0.15f, 0.45f})
          box((*this)[CarPart::HeadLamp], {x, roof + 0.1f, t1 - 0.08f}, {0.18f, 0.06f, 0.03f});
        for (float sx : {-1.0f, 1.0f})
          bar(trim, {sx * halfW * 0.55f, sill + 0.02f, zf + 0.14f}, {sx * halfW * 0.55f, topAt(zf) + 0.05f, zf + 0.1f},
              0.07f);
        bar(trim, {-halfW * 0.7f, topAt(zf), zf + 0.12f}, {halfW * 0.7f, topAt(zf), zf + 0.12f}, 0.07f);
        bar(trim, {-halfW * 0.7f, sill + 0.12f, zf + 0.14f}, {halfW * 0.7f, sill + 0.12f, zf + 0.14f}, 0.07f);
        break;
      case CarBodyStyle::Wedge:
        for (float sx : {-1.0f, 1.0f})
          box(trim, {sx * (halfW + 0.005f), (sill + belt) * 0.5f + 0.04f, b0 - 0.1f}, {0.02f, 0.16f, 0.6f});
        // One height serves all four slats because the Wedge has a deckDrop of 0, which keeps its
        // top line level from 12 cm off the tail to the greenhouse.
        for (int i = 0; i < 4; ++i)
          box(trim, {0, topAt(b0 - 0.2f) + 0.01f, b0 - 0.25f - 0.16f * float(i)}, {halfW * 1.2f, 0.02f, 0.07f});
        break;
      case CarBodyStyle::Hatch:
        box((*this)[CarPart::Paint], {0, roof + 0.04f, t0 - 0.02f}, {wt * 2.0f, 0.04f, 0.22f});  // roof lip
        break;
      case CarBodyStyle::Sports:
        for (float sx : {-1.0f, 1.0f}) box(trim, {sx * (halfW + 0.005f), sill + 0.06f, 0.0f}, {0.03f, 0.1f, L * 0.55f});
        break;
      default: break;
    }
  }

  MeshRef build() {
    lowerBody();
    flares();
    if (spec.body == CarBodyStyle::Buggy)
      rollCage();
    else
      greenhouse();
    if (spec.body == CarBodyStyle::Pickup) pickupBed();
    frontAndRear();
    // A spoiler setting in the spec wins in both directions; the style's own default counts only
    // when the spec leaves it unset.
    if (spec.spoiler.value_or(s.spoiler)) wing();
    extras();

    auto m = std::make_shared<Mesh>();
    // A paint index beyond the part count makes the mesh longer, with empty slots in between. The
    // index must not be negative, since it is used directly as a position in partAt.
    int slots = std::max(kParts, spec.paintMaterialIndex + 1);
    std::vector<int> partAt(std::size_t(slots), -1);
    for (int p = 0; p < kParts; ++p) partAt[std::size_t(carPartSlot(spec, CarPart(p)))] = p;
    for (int i = 0; i < slots; ++i) {
      // Begins a sub-mesh even for a slot without a part, so sub-mesh numbers keep matching the
      // list from carBodyMaterials.
      if (i) m->beginSubMesh();
      if (partAt[std::size_t(i)] >= 0) m->append(part[std::size_t(partAt[std::size_t(i)])], glm::mat4(1.0f));
    }
    return m;
  }
};

Material material(glm::vec3 colour, float emission = 0.0f) {
  Material m;
  m.color = colour;
  m.emission = emission;
  return m;
}

}  // namespace

// Paint takes the slot the spec names, and the other parts fill the remaining slots in enum order.
// With a paint index of 2, parts 1 and 2 go to slots 0 and 1, and part 3 steps over the paint to
// slot 3. No two parts share a slot.
int carPartSlot(const CarSpec& spec, CarPart part) {
  int paint = spec.paintMaterialIndex;
  if (part == CarPart::Paint) return paint;
  int k = int(part) - 1;  // place among the parts that are not paint
  return k < paint ? k : k + 1;
}

MeshRef makeCarBody(const CarSpec& spec) { return Builder(spec).build(); }

// How far the drawn wheels move outwards from their spec positions, measured from the innermost
// wheel. It affects looks alone: buildCar gives the controller the unmoved setup. flares() uses
// the same value, so the lips stay over the drawn tyres.
float carWheelOutset(const CarSpec& spec) {
  if (spec.body == CarBodyStyle::Buggy) return 0.0f;  // its wheels already stand clear of the tub
  float inner = 1e9f;
  for (auto& w : spec.setup.wheels) inner = std::min(inner, std::abs(w.position.x));
  if (inner > 1e8f) return 0.0f;
  // The tyre's outer 60% stands past the body side, so the chase camera sees it beside the tail.
  const float centre = spec.bodySize.x * 0.5f + spec.setup.wheelWidth * (0.6f - 0.5f);
  // Wheels that already stand far enough out stay put; they are not pulled in.
  return std::max(0.0f, centre - inner);
}

std::vector<Material> carBodyMaterials(const CarSpec& spec) {
  // Listed in CarPart order, because the loop below indexes it by the part's value.
  std::array<Material, kParts> byPart = {
      material(spec.colour), material({0.05f, 0.07f, 0.1f}),       material({0.06f, 0.06f, 0.07f}),
      material(spec.accent), material({1.0f, 0.95f, 0.78f}, 1.0f), material({0.95f, 0.08f, 0.06f}, 0.85f),
  };
  // Has the same length as the slot count in build(). Slots that belong to no part keep the trim
  // material.
  std::vector<Material> out(std::size_t(std::max(kParts, spec.paintMaterialIndex + 1)), byPart[int(CarPart::Trim)]);
  for (int p = 0; p < kParts; ++p) out[std::size_t(carPartSlot(spec, CarPart(p)))] = byPart[std::size_t(p)];
  return out;
}

// Makes two sub-meshes, tyre then rim, in the order carWheelMaterials lists their colours. The
// holes are added before the second begins and so take the dark tyre material.
MeshRef makeCarWheel(float radius, float width) {
  auto m = std::make_shared<Mesh>();
  // Cylinders stand on y; the wheel's axle is x.
  const glm::mat4 toAxle = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1));
  m->append(*makeCylinder(radius, width, 20), toAxle);
  // Dark holes in a bright rim are what shows the wheel turning.
  for (float sx : {-1.0f, 1.0f})
    for (int i = 0; i < 5; ++i) {
      float a = glm::two_pi<float>() * float(i) / 5.0f;
      glm::vec3 c{sx * (width * 0.5f + 0.012f), std::cos(a) * radius * 0.38f, std::sin(a) * radius * 0.38f};
      // The squares reach from 9 to 15 mm beyond the tyre's side while the rim's face is at 10 mm,
      // so they show 5 mm in front of it. At 0.38 of the radius they lie between the hub (0.15)
      // and the rim's edge (0.62).
      box(*m, c, {0.006f, radius * 0.16f, radius * 0.16f});
    }
  m->beginSubMesh();
  m->append(*makeCylinder(radius * 0.62f, width + 0.02f, 20), toAxle);
  m->append(*makeCylinder(radius * 0.15f, width + 0.05f, 10), toAxle);
  return m;
}

std::vector<Material> carWheelMaterials(const CarSpec& spec) {
  return {material({0.08f, 0.08f, 0.09f}), material(spec.accent)};
}

// Finds the runtime's cache, or creates and registers it on first use. The local pointer goes at
// the return, so the reference is good only while the runtime holds the service.
CarMeshCache& CarMeshCache::of(Runtime& rt) {
  if (auto* c = rt.service<CarMeshCache>()) return *c;
  auto c = std::make_shared<CarMeshCache>();
  rt.setService(c);
  return *c;
}

// Cars with equal keys get the same mesh, so changing it in place would change all of them. A spec
// field that Builder starts to read must join the key, or cars of different shapes would share one
// body.
MeshRef CarMeshCache::body(const CarSpec& spec) {
  // Everything the body's shape depends on, and nothing else (not the colours).
  std::string key = "body " + std::to_string(int(spec.body)) + " " +
                    std::to_string(spec.spoiler ? int(*spec.spoiler) : -1) + " " +
                    std::to_string(spec.paintMaterialIndex);
  char buf[64];
  auto add = [&](glm::vec3 v) {
    // Four decimals round to a tenth of a millimetre, so sizes that differ by less can count as
    // the same.
    std::snprintf(buf, sizeof buf, " %.4f,%.4f,%.4f", v.x, v.y, v.z);
    key += buf;
  };
  add(spec.bodySize);
  add({spec.setup.wheelRadius, spec.setup.wheelWidth, 0.0f});
  for (auto& w : spec.setup.wheels) add(w.position);
  MeshRef& slot = meshes_[key];
  if (!slot) slot = makeCarBody(spec);
  return slot;
}

// Shares one map with the bodies; the leading word keeps the two kinds of key apart.
MeshRef CarMeshCache::wheel(float radius, float width) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "wheel %.4f %.4f", radius, width);
  MeshRef& slot = meshes_[buf];
  if (!slot) slot = makeCarWheel(radius, width);
  return slot;
}

// The handles in visual must be filled first, as addLooks does; one that no longer resolves is
// skipped. All wheels share one mesh, while each renderer is given its own material list.
void attachCarLooks(Runtime& rt, CarVisual& visual, const CarSpec& spec) {
  CarMeshCache& cache = CarMeshCache::of(rt);
  if (GameObject* body = visual.body.get()) {
    auto& r = body->addComponent<MeshRenderer>();
    r.mesh = cache.body(spec);
    r.materials = carBodyMaterials(spec);
  }
  MeshRef wheel = cache.wheel(spec.setup.wheelRadius, spec.setup.wheelWidth);
  for (auto& h : visual.wheels)
    if (GameObject* w = h.get()) {
      auto& r = w->addComponent<MeshRenderer>();
      r.mesh = wheel;
      r.materials = carWheelMaterials(spec);
    }
}

}  // namespace engine
