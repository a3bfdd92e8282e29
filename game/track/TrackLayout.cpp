#include "game/track/TrackLayout.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace game::track {
namespace {
constexpr float kStep = 2.0f;  // metres between samples
constexpr float kG = 9.81f;
const glm::vec3 kUp{0, 1, 0};

glm::vec3 flatDir(float h) { return {std::sin(h), 0.0f, std::cos(h)}; }
glm::vec3 flatRight(float h) { return {std::cos(h), 0.0f, -std::sin(h)}; }

// Frame from a travel direction (may climb) and a roll; positive roll lifts the left edge.
void frame(LayoutSample& s, float heading, float slope, float rollDeg) {
  s.forward = glm::normalize(flatDir(heading) + kUp * slope);
  float roll = glm::radians(rollDeg);
  glm::vec3 right = flatRight(heading) * std::cos(roll) - kUp * std::sin(roll);
  s.up = glm::normalize(glm::cross(s.forward, right));
  s.right = glm::normalize(glm::cross(s.up, s.forward));
}

// The lowest speed (m/s) that carries a car from a lip at `angle` over a gap of
// `gap` metres onto ground `drop` metres lower, with the car's length to spare.
float jumpSpeed(float angle, float gap, float drop) {
  float x = gap + 3.0f;
  float c = std::cos(angle);
  float denom = 2.0f * c * c * (x * std::tan(angle) + drop);
  if (denom <= 0.0f) return 1e3f;
  return std::sqrt(kG * x * x / denom);
}
}  // namespace

float CorkscrewSection::rollAt(float t) const {
  t = std::clamp(t, 0.0f, 1.0f);
  return rollDeg * t * t * (3.0f - 2.0f * t);
}

float CorkscrewSection::rollPerMetre(float t) const {
  t = std::clamp(t, 0.0f, 1.0f);
  return rollDeg * 6.0f * t * (1.0f - t) / std::max(length, 1.0f);
}

void CorkscrewSection::frameAt(float t, glm::vec3& right, glm::vec3& up) const {
  const float roll = glm::radians(rollAt(t));
  right = glm::normalize(glm::cross(kUp, forward)) * std::cos(roll) - kUp * std::sin(roll);
  up = glm::normalize(glm::cross(forward, right));
}

float CorkscrewSection::onIt(const glm::vec3& p, float reach) const {
  const glm::vec3 rel = p - entry;
  const float along = glm::dot(rel, forward);
  if (along < 0.0f || along > length) return -1.0f;
  return glm::length(rel - forward * along) <= reach ? along / length : -1.0f;
}

float loopLength(float radius) { return 2.0f * glm::pi<float>() * radius; }
float loopShift(float width) { return width + 4.0f; }

namespace {

// A loop: a full turn upwards, shifted sideways by its end so the road out passes beside the road in.
void layoutLoop(Layout& out, const PieceDef& p, int pi, glm::vec3 p0, float h0, float along, float len, int n,
                float width, float levelWidth) {
  glm::vec3 F = flatDir(h0), R = flatRight(h0);
  float shift = loopShift(levelWidth), r = p.radius;
  LoopSection loop;
  loop.entryDistance = along;
  loop.entry = p0;
  loop.forward = F;
  loop.sideShift = R * shift;
  loop.exit = p0 + R * shift;
  loop.radius = r;
  loop.speedKmh = p.speedKmh > 0 ? p.speedKmh : std::min(kMaxJumpKmh, std::sqrt(6.0f * kG * r) * 3.6f);
  out.loops.push_back(loop);
  n = std::max(96, n * 2);
  for (int k = 1; k <= n; ++k) {
    float t = float(k) / float(n), a = 2.0f * glm::pi<float>() * t;
    LayoutSample s;
    s.position = p0 + F * (r * std::sin(a)) + kUp * (r * (1.0f - std::cos(a))) + R * (shift * t);
    s.distance = along + len * t;
    s.width = width;
    s.piece = pi;
    s.inLoop = k < n;
    glm::vec3 tangent =
        glm::normalize(F * (r * std::cos(a)) + kUp * (r * std::sin(a)) + R * (shift / (2.0f * glm::pi<float>())));
    glm::vec3 centre = p0 + kUp * r + R * (shift * t);
    glm::vec3 inward = glm::normalize(centre - s.position - R * glm::dot(centre - s.position, R));
    s.forward = tangent;
    s.right = glm::normalize(glm::cross(inward, tangent));
    s.up = glm::normalize(glm::cross(tangent, s.right));
    if (k == n) frame(s, h0, 0.0f, 0.0f);
    out.samples.push_back(s);
  }
}

struct PiecePoint {
  glm::vec3 q;
  float h, slope = 0.0f, roll = 0.0f;
};

// Where the centre line of a piece is at `t` (0..1 along it), its heading, slope and roll.
PiecePoint pointOn(const PieceDef& p, const Layout& out, glm::vec3 p0, float h0, float y0, float len, float width,
                   float t) {
  glm::vec3 q = p0;
  float h = h0, slope = 0.0f, roll = 0.0f;
  switch (p.kind) {
    case PieceKind::Curve:
    case PieceKind::WallRide: {
      float turn = glm::radians(p.turnDeg), r = p.length / turn, a = turn * t;
      q = p0 + flatRight(h0) * (r * (1.0f - std::cos(a))) + flatDir(h0) * (r * std::sin(a));
      h = h0 + a;
      if (p.kind == PieceKind::WallRide) {
        // Eased in and out with no kink at either end, held at full bank between, and rolled
        // about the centre line: a car on the line meets a twist, never a step up.
        auto ease = [](float x) {
          x = std::clamp(x / 0.4f, 0.0f, 1.0f);
          return x * x * (3.0f - 2.0f * x);
        };
        roll = (p.turnDeg > 0 ? 1.0f : -1.0f) * p.bankDeg * ease(t) * ease(1.0f - t);
        break;
      }
      roll = (p.turnDeg > 0 ? 1.0f : -1.0f) * p.bankDeg * std::sin(glm::pi<float>() * t);
      // Banked about the inside edge, not the centre, so the low edge never dips under the ground.
      q.y += width * 0.5f * std::sin(glm::radians(std::fabs(roll)));
      break;
    }
    case PieceKind::Rise:
      q = p0 + flatDir(h0) * (len * t);
      q.y = y0 + p.height * (3 * t * t - 2 * t * t * t);
      slope = p.height * (6 * t - 6 * t * t) / len;
      break;
    case PieceKind::Ramp:
      q = p0 + flatDir(h0) * (len * t);
      q.y = y0 + p.height * t * t;
      slope = 2.0f * p.height * t / len;
      break;
    case PieceKind::Gap:
      q = p0 + flatDir(h0) * (len * t);
      q.y = y0 - p.drop * t;
      break;
    case PieceKind::Corkscrew:
      // Rolled about the centre line itself: the car stays on the line and turns over with the road.
      q = p0 + flatDir(h0) * (len * t);
      roll = out.corkscrews.back().rollAt(t);
      break;
    default: q = p0 + flatDir(h0) * (len * t); break;
  }
  return {q, h, slope, roll};
}

// The speed a gap asks of the car at its lip, from the ramp before it (when there is one).
void recordJump(Layout& out, const LevelDef& L, std::size_t i, float along) {
  const PieceDef& p = L.pieces[i];
  const int pi = int(i);
  float angle = 0.0f;
  int rampIndex = pi;
  if (i > 0 && L.pieces[i - 1].kind == PieceKind::Ramp) {
    const PieceDef& ramp = L.pieces[i - 1];
    angle = std::atan(2.0f * ramp.height / ramp.length);
    rampIndex = pi - 1;
  }
  float need = jumpSpeed(angle, p.length, p.drop) * 1.15f * 3.6f;
  float asked = rampIndex != pi ? L.pieces[std::size_t(rampIndex)].speedKmh : 0.0f;
  out.jumps.push_back({rampIndex, along, asked > 0 ? std::max(asked, need) : std::max(need, 45.0f)});
}

}  // namespace

Layout layoutTrack(const LevelDef& L) {
  Layout out;
  // A ground circuit sits a little proud of the grass so the two never fight for the same pixels.
  glm::vec3 pos{0.0f, L.altitude + (L.mode == Mode::GT ? 0.25f : 0.0f), 0.0f};
  float heading = 0.0f, along = 0.0f;
  auto push = [&](const glm::vec3& p, float d, float h, float slope, float roll, float width, int piece, bool solid) {
    LayoutSample s;
    s.position = p;
    s.distance = d;
    s.width = width;
    s.piece = piece;
    s.solid = solid;
    frame(s, h, slope, roll);
    out.samples.push_back(s);
  };
  push(pos, 0.0f, 0.0f, 0.0f, 0.0f, L.width, 0, true);

  for (std::size_t i = 0; i < L.pieces.size(); ++i) {
    const PieceDef& p = L.pieces[i];
    const int pi = int(i);
    float len = p.kind == PieceKind::Loop ? loopLength(p.radius) : p.length;
    out.spans.push_back({pi, p.kind, along, along + len});
    glm::vec3 p0 = pos;
    float h0 = heading;
    int n = std::max(2, int(std::ceil(len / kStep)));
    float width = p.kind == PieceKind::Narrow ? p.width : L.width;

    if (p.kind == PieceKind::Loop) {
      layoutLoop(out, p, pi, p0, h0, along, len, n, width, L.width);
      pos = p0 + flatRight(h0) * loopShift(L.width);
      along += len;
      continue;
    }

    if (p.kind == PieceKind::Corkscrew) {
      CorkscrewSection cs;
      cs.entry = p0;
      cs.forward = flatDir(h0);
      cs.length = len;
      cs.rollDeg = p.rollDeg;
      cs.width = width;
      out.corkscrews.push_back(cs);
      // Finer than plain road: the edges sweep round fast, and the collider is this polygon.
      n = std::max(n, int(std::ceil(std::fabs(p.rollDeg) / 3.0f)));
    }
    float y0 = p0.y;
    for (int k = 1; k <= n; ++k) {
      float t = float(k) / float(n);
      const PiecePoint pt = pointOn(p, out, p0, h0, y0, len, width, t);
      push(pt.q, along + len * t, pt.h, pt.slope, pt.roll, width, pi, p.kind != PieceKind::Gap);
    }
    // A gap starts where the road ends: mark the sample at its lip as the last solid one.
    pos = out.samples.back().position;
    heading = h0 + (p.kind == PieceKind::Curve || p.kind == PieceKind::WallRide ? glm::radians(p.turnDeg) : 0.0f);
    if (p.kind == PieceKind::Gap) recordJump(out, L, i, along);
    along += len;
  }
  out.length = along;
  return out;
}

TrackSample sampleAt(const std::vector<LayoutSample>& s, float d) {
  auto it = std::lower_bound(s.begin(), s.end(), d, [](const LayoutSample& a, float v) { return a.distance < v; });
  if (it == s.begin()) return *it;
  if (it == s.end()) return s.back();
  // Never blend across a loop: its frames turn over.
  const LayoutSample& b = *it;
  const LayoutSample& a = *(it - 1);
  if (a.inLoop || b.inLoop) return a.inLoop ? b : a;
  float t = (d - a.distance) / std::max(b.distance - a.distance, 1e-4f);
  TrackSample r = a;
  r.distance = d;
  r.position = glm::mix(a.position, b.position, t);
  r.forward = glm::normalize(glm::mix(a.forward, b.forward, t));
  r.up = glm::normalize(glm::mix(a.up, b.up, t));
  r.right = glm::normalize(glm::cross(r.up, r.forward));
  r.width = glm::mix(a.width, b.width, t);
  r.solid = a.solid && b.solid;
  return r;
}

}  // namespace game::track
