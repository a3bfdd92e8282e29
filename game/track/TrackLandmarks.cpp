// The level's landmark: one big structure off the route (a lighthouse, a wheel, a spire...)
// that a player knows the level by. Built of boxes and cylinders merged into one mesh per
// material, so a landmark costs a few draw calls however many parts it has. On a sky track
// it rises from the far ground to above the road, so it stands on something.
#include <algorithm>
#include <cmath>
#include <map>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Meshes.h"
#include "game/track/TrackBuildKit.h"

namespace game::track::build {
namespace {

// Parts gathered by material, then one object per material.
struct Parts {
  // Parallel to `meshes`: slot i holds the material for mesh i. `use` grows both together, so an
  // index it returns stays valid for as long as the Parts lives.
  std::vector<Material> mats;
  std::vector<std::shared_ptr<Mesh>> meshes;
  // Unit shapes that `addBox` and `addCyl` scale to size, so the size or radius they are given
  // becomes the scale itself.
  MeshRef box = engine::makeBox({1, 1, 1});
  MeshRef cyl = engine::makeCylinder(1.0f, 1.0f, 20);

  // Hands back the slot number the add calls take as `m`. It does not look for an equal material:
  // asking twice for the same one gives two slots, and so two objects in the end.
  int use(const Material& m) {
    mats.push_back(m);
    meshes.push_back(std::make_shared<Mesh>());
    return int(mats.size()) - 1;
  }
  // A box of `size` centred at `at`, turned by `rot`.
  void addBox(int m, glm::vec3 at, glm::vec3 size, glm::quat rot = {1, 0, 0, 0}) {
    // The matrices apply from right to left: scale, turn, then move. `size` is therefore measured
    // along the box's own axes before the turn, and `at` stays its centre whatever the turn.
    meshes[std::size_t(m)]->append(
        *box, glm::translate(glm::mat4(1.0f), at) * glm::mat4_cast(rot) * glm::scale(glm::mat4(1.0f), size));
  }
  // An upright cylinder of radius r from y0 to y1 at (x, z).
  void addCyl(int m, glm::vec3 base, float r, float h, glm::quat rot = {1, 0, 0, 0}) {
    // The lift by h/2 comes before the turn, so a turned cylinder pivots on the centre of its base
    // and not on its middle. The wheel's axle relies on this: based at z = -3g and 6g long, a
    // quarter turn about x makes it run from -3g to 3g.
    meshes[std::size_t(m)]->append(*cyl, glm::translate(glm::mat4(1.0f), base) * glm::mat4_cast(rot) *
                                             glm::translate(glm::mat4(1.0f), {0, h * 0.5f, 0}) *
                                             glm::scale(glm::mat4(1.0f), {r, h, r}));
  }
  // A bar between two points, `thick` square.
  void bar(int m, glm::vec3 a, glm::vec3 b, float thick) {
    glm::vec3 d = b - a;
    float len = glm::length(d);
    // Two points that coincide give no direction, and the division by `len` below would yield NaN
    // vertices. Such a bar is silently left out, which `bridge` relies on at the deck's end.
    if (len < 1e-3f) return;
    glm::quat q(glm::vec3(0, 1, 0), d / len);  // from up to along the bar
    // The length goes on y because the quaternion carries the up axis onto the bar's direction.
    addBox(m, (a + b) * 0.5f, {thick, len, thick}, q);
  }
  // Turns each filled slot into one child object of `parent`, numbered by slot, so a slot nobody
  // drew into leaves a gap in the numbers. The meshes are not cleared afterwards: a second call
  // would put the same parts in the scene twice.
  void build(Ctx& c, GameObject& parent, const std::string& name) {
    for (std::size_t i = 0; i < mats.size(); ++i)
      if (!meshes[i]->positions.empty()) c.look(parent, name + std::to_string(i), meshes[i], {mats[i]});
  }
};

// A ring of `n` bars of radius r in the plane of `u` and `v` about `centre`.
void ring(Parts& P, int m, glm::vec3 centre, glm::vec3 u, glm::vec3 v, float r, int n, float thick) {
  // Bar k runs from angle k/n to (k+1)/n of a full turn, so neighbours share an end and the last
  // bar closes the ring. `u` and `v` must be unit length and at right angles, or the ring comes
  // out as an ellipse.
  for (int k = 0; k < n; ++k) {
    float a0 = 2.0f * glm::pi<float>() * float(k) / float(n), a1 = 2.0f * glm::pi<float>() * float(k + 1) / float(n);
    P.bar(m, centre + r * (std::cos(a0) * u + std::sin(a0) * v), centre + r * (std::cos(a1) * u + std::sin(a1) * v),
          thick);
  }
}

// One landmark being built: where it stands, the level's palette, and its parts. Each kind is a
// function of its own; true when it built its parts itself (a turning wheel or rotors).
struct Site {
  // The brace list in `buildLandmarks` fills these fields by position, so their order must match
  // it. The references point at that function's locals and at the level's look, so a Site must not
  // outlive the loop pass that makes it.
  Ctx& c;
  GameObject& o;
  const LevelLook& lk;
  bool sky;
  // Height of the road above y = 0, where the landmark's foot stands; `grow` uses it as the height
  // to be cleared.
  float roadY;
  glm::vec3 foot;
  TrackSample s;
  const Material &white, &paint, &glow, &steel, &windows, &rock, &snow;
  Parts P;

  // Over a sky road a landmark grows from the far ground to stand well above the road.
  float grow(float natural) const { return sky ? std::max(1.0f, (roadY + 35.0f) / natural) : 1.0f; }

  bool lighthouse() {
    // The argument is roughly the unscaled height. With a sky road at 60, g = (60 + 35) / 44 =
    // 2.16 and the tower ends near 99; with the road at 5 the ratio falls below 1 and is held at
    // 1. Every measure below is multiplied by g to keep the proportions.
    const float g = grow(44.0f);
    int w = P.use(white), r = P.use(paint), l = P.use(glow), st = P.use(steel);
    // Six drums of 6g stack up to 36g, where the gallery starts, narrowing from radius 4.2g to
    // 2.95g.
    for (int b = 0; b < 6; ++b)
      P.addCyl(b % 2 ? r : w, {0, 6.0f * g * float(b), 0}, (4.2f - 0.25f * float(b)) * g, 6.0f * g);
    P.addCyl(st, {0, 36.0f * g, 0}, 5.0f * g, 1.0f * g);
    P.addCyl(l, {0, 37.0f * g, 0}, 2.8f * g, 4.5f * g);
    P.addCyl(r, {0, 41.5f * g, 0}, 3.4f * g, 1.5f * g);
    P.addCyl(st, {0, 43.0f * g, 0}, 0.4f * g, 3.0f * g);
    // False leaves the parts in `P` for `buildLandmarks` to turn into objects.
    return false;
  }

  bool wheel() {
    const float g = grow(64.0f), R = 28.0f * g, hub = 34.0f * g;
    int st = P.use(steel), w = P.use(white);
    for (float x : {-1.0f, 1.0f})
      for (float z : {-1.0f, 1.0f}) P.bar(st, {x * 3.0f * g, hub, 0}, {x * 3.0f * g, 0, z * 18.0f * g}, 1.6f * g);
    P.addCyl(w, {0, 0, 0}, 20.0f * g, 1.0f * g);
    // The legs and plinth are built now as fixed parts, apart from the wheel, which needs an
    // object of its own to turn.
    P.build(c, o, "LandmarkBase");
    // The wheel itself turns: a spinner about the axis towards the road.
    GameObject& wheel = c.rt.createObject("LandmarkWheel", &o.transform());
    // The object's origin is put at the hub, so turning it spins the wheel about its centre. The
    // parts in `W` are laid out relative to that point.
    wheel.transform().localPosition = {0, hub, 0};
    // The wheel is drawn in its local xy plane; the quarter turn about y brings its local z axle
    // onto the landmark's x axis, between the legs at x = -3g and 3g.
    wheel.transform().localRotation = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0));
    Parts W;
    int rim = W.use(paint), sp = W.use(steel), cab = W.use(glow);
    for (float z : {-2.0f * g, 2.0f * g}) ring(W, rim, {0, 0, z}, {1, 0, 0}, {0, 1, 0}, R, 28, 1.2f * g);
    for (int n = 0; n < 14; ++n) {
      float a = 2.0f * glm::pi<float>() * float(n) / 14.0f;
      glm::vec3 rimAt{R * std::cos(a), R * std::sin(a), 0};
      W.bar(sp, {0, 0, 0}, rimAt, 0.7f * g);
      W.addBox(cab, rimAt - glm::vec3(0, 2.5f * g, 0), glm::vec3(3.0f, 3.0f, 4.0f) * g);
    }
    W.addCyl(sp, {0, 0, -3.0f * g}, 2.0f * g, 6.0f * g, glm::angleAxis(glm::half_pi<float>(), glm::vec3(1, 0, 0)));
    W.build(c, wheel, "LandmarkWheelPart");
    if (c.hooks.attachDressing) c.hooks.attachDressing(wheel, DressingDef{"spinner", 0.25f, 1.0f, 0.0f});
    // True because both `P` and `W` are already built; returning false would make the caller build
    // the base a second time.
    return true;
  }

  bool pyramid() {
    const float g = grow(52.0f);
    int sd = P.use(mat(glm::mix(lk.ground, glm::vec3(0.86f, 0.74f, 0.5f), 0.6f), "concrete", {0.05f, 0.05f}, 0.1f)),
        l = P.use(glow);
    // Steps 5g high whose width drops by 9g each, from 96g to 15g. The top one ends at 50g,
    // exactly where the 3g high glowing cap begins.
    for (int b = 0; b < 10; ++b) {
      float wdt = (96.0f - 9.0f * float(b)) * g;
      P.addBox(sd, {0, (2.5f + 5.0f * float(b)) * g, 0}, {wdt, 5.0f * g, wdt});
    }
    P.addBox(l, {0, 51.5f * g, 0}, glm::vec3(5.0f, 3.0f, 5.0f) * g);
    return false;
  }

  bool spire() {
    const float g = grow(130.0f);
    int w = P.use(white), win = P.use(windows), l = P.use(glow), st = P.use(steel);
    P.addCyl(w, {0, 0, 0}, 4.0f * g, 92.0f * g);
    P.addCyl(st, {0, 0, 0}, 9.0f * g, 6.0f * g);
    // The pod spans 84g to 93g and so swallows the shaft's end at 92g. The pieces above it each
    // start where the last one stops, up to 130g, the height given to `grow`.
    P.addCyl(win, {0, 84.0f * g, 0}, 13.0f * g, 9.0f * g);
    P.addCyl(w, {0, 93.0f * g, 0}, 10.0f * g, 2.0f * g);
    P.addCyl(l, {0, 95.0f * g, 0}, 3.0f * g, 12.0f * g);
    P.addCyl(st, {0, 107.0f * g, 0}, 0.8f * g, 23.0f * g);
    return false;
  }

  bool bridge() {
    // A suspension bridge alongside the route: two pylons, a deck and the cables between.
    const float g = grow(72.0f), top = 72.0f * g, deck = 26.0f * g, half = 70.0f * std::sqrt(g);
    int r = P.use(paint), st = P.use(steel), w = P.use(white);
    // The pylons stand at 0.55 of the half length, the same place as `zp` below, where the cable
    // peaks. Change both together. The half length grows with the square root of g, so a tall
    // bridge does not become equally long.
    for (float z : {-half * 0.55f, half * 0.55f}) {
      for (float x : {-8.0f * g, 8.0f * g}) P.addBox(r, {x, top * 0.5f, z}, glm::vec3(3.5f * g, top, 3.5f * g));
      P.addBox(r, {0, top - 3.0f * g, z}, {19.0f * g, 3.0f * g, 3.5f * g});
      P.addBox(r, {0, deck - 5.0f * g, z}, {19.0f * g, 2.5f * g, 3.5f * g});
    }
    P.addBox(w, {0, deck, 0}, {14.0f * g, 2.0f * g, 2.0f * half});
    // Cables sag between the pylons and run straight down to the deck's ends outside them.
    const float zp = half * 0.55f, hi = top - 4.0f * g, lo = deck + 2.0f * g;
    // Height of the cable at z: a parabola inside the pylons, a straight line outside. With g = 1,
    // it is 28 at the middle, 38 halfway to a pylon and 68 at the pylon (z = 38.5), where both
    // branches agree, then falls to the deck's 26 at z = 70.
    auto cable = [&](float z) {
      float a = std::fabs(z);
      return a < zp ? lo + (hi - lo) * (a / zp) * (a / zp) : hi - (hi - deck) * (a - zp) / (half - zp);
    };
    for (float x : {-7.5f * g, 7.5f * g})
      for (int n = 0; n < 16; ++n) {
        float z0 = -half + 2.0f * half * float(n) / 16.0f, z1 = -half + 2.0f * half * float(n + 1) / 16.0f;
        P.bar(st, {x, cable(z0), z0}, {x, cable(z1), z1}, 0.8f * g);
        // A hanger from the cable down to the deck at the start of each segment. At z = -half the
        // cable already meets the deck, so that hanger has no length and `bar` drops it.
        P.bar(st, {x, cable(z0), z0}, {x, deck, z0}, 0.3f * g);
      }
    return false;
  }

  bool windmills() {
    const float g = grow(58.0f);
    int w = P.use(white);
    for (int n = -1; n <= 1; ++n) {
      glm::vec3 base{0, 0, float(n) * 45.0f * std::sqrt(g)};
      P.addCyl(w, base, 1.8f * g, 50.0f * g);
      P.addBox(w, base + glm::vec3(0, 51.0f * g, 0), glm::vec3(3.0f, 3.0f, 6.0f) * g);
    }
    // The fixed towers are built first; each rotor below is an object of its own so that it can
    // turn.
    P.build(c, o, "LandmarkTowers");
    for (int n = -1; n <= 1; ++n) {
      GameObject& rotor = c.rt.createObject("LandmarkRotor", &o.transform());
      // Height and spacing repeat those of the tower loop above and must change with it, or the
      // rotors leave their towers.
      rotor.transform().localPosition = {float(n) * 0.0f - 3.5f * g, 51.0f * g, float(n) * 45.0f * std::sqrt(g)};
      rotor.transform().localRotation = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0));
      Parts B;
      int bl = B.use(mat(glm::vec3(0.96f), "", {1, 1}, 0.3f)), tip = B.use(paint);
      for (int b = 0; b < 3; ++b) {
        glm::quat q = glm::angleAxis(2.0f * glm::pi<float>() * float(b) / 3.0f, glm::vec3(0, 0, 1));
        // The same turn is applied to the blade's centre and to the box, so the 22g blade always
        // reaches from the hub outwards. The tip is slightly wider and thicker than the blade, so
        // its colour covers the blade's end.
        B.addBox(bl, q * glm::vec3(0, 11.0f * g, 0), glm::vec3(1.6f, 22.0f, 0.5f) * g, q);
        B.addBox(tip, q * glm::vec3(0, 21.0f * g, 0), glm::vec3(1.7f, 2.0f, 0.6f) * g, q);
      }
      B.addCyl(bl, {0, 0, -1.0f * g}, 1.5f * g, 2.0f * g, glm::angleAxis(glm::half_pi<float>(), glm::vec3(1, 0, 0)));
      B.build(c, rotor, "LandmarkBlade");
      if (c.hooks.attachDressing)
        c.hooks.attachDressing(rotor, DressingDef{"spinner", 1.2f + 0.3f * float(n), 1.0f, 0.0f});
    }
    return true;
  }

  bool skyscrapers() {
    const float g = grow(120.0f);
    int win = P.use(windows), st = P.use(steel), l = P.use(glow);
    const float hs[] = {120, 85, 100, 64, 92, 74, 110};
    const glm::vec2 at[] = {{0, 0}, {-30, 22}, {26, -18}, {-22, -34}, {34, 30}, {6, 44}, {-4, -60}};
    // The count must match both tables, which pair up by index. Widths cycle through 16g, 19g and
    // 22g, so tower 5 is 74g high and 22g wide.
    for (int n = 0; n < 7; ++n) {
      float h = hs[n] * g, wdt = (16.0f + 3.0f * float(n % 3)) * g;
      P.addBox(win, {at[n].x * g, h * 0.5f, at[n].y * g}, {wdt, h, wdt});
      P.addBox(st, {at[n].x * g, h + 1.5f * g, at[n].y * g}, {wdt * 0.7f, 3.0f * g, wdt * 0.7f});
      P.addBox(l, {at[n].x * g, h + 3.5f * g, at[n].y * g}, glm::vec3(1.5f, 1.5f, 1.5f) * g);
    }
    return false;
  }

  bool mesa() {
    // Over a sky road it grows up far more than out: a butte, not a plateau the size of the map.
    const float g = grow(48.0f), h = std::sqrt(g);
    // Applied per axis to places and sizes alike, so the layers stay stacked however uneven the
    // growth. With g = 4 the lowest block becomes 120 high but only 220 wide instead of 440.
    const glm::vec3 G{h, g, h};
    int rk = P.use(rock),
        top = P.use(mat(glm::mix(lk.ground, glm::vec3(0.8f, 0.6f, 0.4f), 0.3f), "concrete", {0.05f, 0.05f}));
    P.addBox(rk, glm::vec3(0, 15.0f, 0) * G, glm::vec3(110.0f, 30.0f, 70.0f) * G);
    P.addBox(rk, glm::vec3(6.0f, 38.0f, -4.0f) * G, glm::vec3(84.0f, 16.0f, 52.0f) * G);
    P.addBox(top, glm::vec3(6.0f, 46.5f, -4.0f) * G, glm::vec3(80.0f, 1.0f, 48.0f) * G);
    P.addBox(rk, glm::vec3(-70.0f, 24.0f, 20.0f) * G, glm::vec3(12.0f, 48.0f, 12.0f) * G);
    return false;
  }

  bool mountain() {
    const float g = grow(95.0f), h = std::sqrt(g);
    int rk = P.use(mat(glm::mix(lk.ground, glm::vec3(0.45f, 0.47f, 0.52f), 0.6f), "concrete", {0.05f, 0.05f}, 0.1f)),
        sn = P.use(snow);
    // Drums of 8g each, shrinking from radius 90h to 10.8h and shifted 2h sideways per step, which
    // makes one flank steeper. From the ninth, at 64g, they are snow.
    for (int b = 0; b < 12; ++b) {
      float r = (90.0f - 7.2f * float(b)) * h;
      P.addCyl(b >= 8 ? sn : rk, {2.0f * float(b) * h, 8.0f * float(b) * g, 0}, r, 8.0f * g);
    }
    return false;
  }

  bool dome() {
    const float g = grow(46.0f);
    int w = P.use(white), l = P.use(glow), st = P.use(steel);
    P.addCyl(st, {0, 0, 0}, 26.0f * g, 14.0f * g);
    // Each layer follows a quarter circle of radius 24g: the sine gives its height above the 14g
    // drum, the cosine its radius.
    for (int b = 0; b < 10; ++b) {
      float a0 = glm::half_pi<float>() * float(b) / 10.0f;
      P.addCyl(w, {0, (14.0f + 24.0f * std::sin(a0)) * g, 0}, 24.0f * std::cos(a0) * g, 2.6f * g);
    }
    P.addBox(l, {0, 28.0f * g, 0}, glm::vec3(4.0f, 22.0f, 50.0f) * g, glm::angleAxis(0.0f, glm::vec3(0, 1, 0)));
    P.addCyl(l, {0, 38.0f * g, 0}, 2.0f * g, 6.0f * g);
    return false;
  }

  bool halo() {
    // A great ring on edge, lit, on a plinth: seen through from the road.
    const float g = grow(90.0f), R = 36.0f * g, cy = 50.0f * g;
    int l = P.use(glow), st = P.use(steel), r = P.use(paint);
    ring(P, l, {0, cy, 0}, {1, 0, 0}, {0, 1, 0}, R, 40, 3.0f * g);
    ring(P, r, {0, cy, 0}, {1, 0, 0}, {0, 1, 0}, R - 3.5f * g, 40, 1.2f * g);
    // The column runs from 1g below the foot to 1g above the ring's lowest centre line, so it
    // overlaps the ring instead of just touching it.
    P.addBox(st, {0, (cy - R) * 0.5f, 0}, {10.0f * g, cy - R + 2.0f * g, 10.0f * g});
    P.addBox(st, {0, 1.5f * g, 0}, glm::vec3(30.0f, 3.0f, 30.0f) * g);
    return false;
  }

  bool gateway() {
    // Two towers either side of the road and a beam over it: the road runs through.
    const float top = sky ? roadY + 26.0f : 36.0f, half = s.width * 0.5f + 12.0f;
    // The towers are set out about the landmark's own origin, so the road passes between them only
    // when the item's offset is near zero. For a road 10 wide `half` is 17, which puts the inner
    // faces 13.5 from the centre.
    glm::vec3 across = glm::vec3(1, 0, 0);
    int r = P.use(paint), st = P.use(steel), l = P.use(glow);
    for (float x : {-half, half}) {
      P.addBox(r, across * x + glm::vec3(0, top * 0.5f, 0), {7.0f, top, 7.0f});
      P.addBox(l, across * x + glm::vec3(0, top + 2.0f, 0), {4.0f, 4.0f, 4.0f});
    }
    P.addBox(st, {0, top - 3.0f, 0}, {2.0f * half + 7.0f, 5.0f, 5.0f});
    P.addBox(l, {0, top - 6.0f, 0}, {2.0f * half - 7.0f, 1.0f, 1.2f});
    return false;
  }

  bool crane() {
    const float g = grow(82.0f), h = 78.0f * g;
    int y = P.use(mat({1.0f, 0.75f, 0.1f}, "stripes", {0.2f, 0.2f}, 0.25f)), st = P.use(steel), l = P.use(glow);
    for (float x : {-1.6f * g, 1.6f * g})
      for (float z : {-1.6f * g, 1.6f * g}) P.addBox(y, {x, h * 0.5f, z}, {0.6f * g, h, 0.6f * g});
    for (int n = 0; n < 16; ++n) P.addBox(y, {0, h * float(n) / 16.0f, 0}, {3.6f * g, 0.4f * g, 3.6f * g});
    // The beam spans x = -14g to 50g: the short side carries the counterweight at -10g, the long
    // side the hook at 40g.
    P.addBox(y, {18.0f * g, h + 1.0f * g, 0}, {64.0f * g, 2.0f * g, 2.0f * g});
    P.addBox(st, {-10.0f * g, h - 1.0f * g, 0}, glm::vec3(8.0f, 5.0f, 4.0f) * g);
    // The line hangs from h to h - 36g, where the hook block's top begins; moving one means moving
    // the other.
    P.addBox(st, {40.0f * g, h - 18.0f * g, 0}, {0.3f * g, 36.0f * g, 0.3f * g});
    P.addBox(st, {40.0f * g, h - 37.0f * g, 0}, glm::vec3(3.0f, 2.0f, 3.0f) * g);
    P.addBox(l, {0, h + 4.0f * g, 0}, glm::vec3(1.5f, 6.0f, 1.5f) * g);
    return false;
  }

  bool stadium() {
    // In the sky the arena is lifted to just under the road on a column of its own.
    const float g = 1.0f;
    int w = P.use(white), r = P.use(paint), l = P.use(glow), st = P.use(steel);
    if (sky) {
      // A road at 60 lifts the arena to 50; below 10 the lift is held at zero so that the arena
      // never sinks under the ground.
      const float lift = std::max(0.0f, roadY - 10.0f);
      // The object itself moves up, so the seats below need no change. The column is placed at
      // negative heights to reach back down to the foot.
      o.transform().setPosition(foot + glm::vec3(0, lift, 0));
      P.addBox(st, {0, -lift * 0.5f, 0}, {30.0f, lift, 30.0f});
      P.addBox(w, {0, -0.5f, 0}, {120.0f, 1.0f, 90.0f});
    }
    for (int n = 0; n < 24; ++n) {
      float a = 2.0f * glm::pi<float>() * float(n) / 24.0f;
      glm::vec3 at{55.0f * g * std::cos(a), 0, 40.0f * g * std::sin(a)};
      // A positive turn about y swings x towards -z, while the angle here runs towards +z. The
      // minus sign makes each block's thin side point outwards.
      glm::quat q = glm::angleAxis(-a, glm::vec3(0, 1, 0));
      // Each row stands 6% further out and 4 higher than the one before. `at` has no height, so
      // scaling it only moves the block sideways.
      for (int row = 0; row < 4; ++row)
        P.addBox(row % 2 ? r : w, at * (1.0f + 0.06f * float(row)) + glm::vec3(0, (2.0f + 4.0f * float(row)) * g, 0),
                 glm::vec3(3.0f, 4.0f, 15.5f) * g, q);
    }
    for (int n = 0; n < 4; ++n) {
      // The half step puts the masts at 45, 135, 225 and 315 degrees, at the corners of the
      // stands.
      float a = glm::half_pi<float>() * (float(n) + 0.5f);
      glm::vec3 at{70.0f * g * std::cos(a), 0, 52.0f * g * std::sin(a)};
      P.addBox(st, at + glm::vec3(0, 17.0f * g, 0), glm::vec3(1.2f, 34.0f, 1.2f) * g);
      P.addBox(l, at + glm::vec3(0, 34.0f * g, 0), glm::vec3(7.0f, 4.0f, 2.0f) * g,
               glm::angleAxis(-a, glm::vec3(0, 1, 0)));
    }
    return false;
  }

  bool rocket() {
    const float g = grow(96.0f);
    int w = P.use(white), r = P.use(paint), st = P.use(steel), l = P.use(glow);
    P.addCyl(w, {0, 6.0f * g, 0}, 6.0f * g, 64.0f * g);
    // A radius slightly above the hull's 6g keeps the band's surface outside it; at equal radii
    // the two would flicker through each other.
    P.addCyl(r, {0, 30.0f * g, 0}, 6.05f * g, 4.0f * g);
    for (int b = 0; b < 6; ++b)
      P.addCyl(b < 3 ? w : r, {0, (70.0f + 4.0f * float(b)) * g, 0}, (5.6f - 0.9f * float(b)) * g, 4.0f * g);
    for (int f = 0; f < 4; ++f) {
      glm::quat q = glm::angleAxis(glm::half_pi<float>() * float(f), glm::vec3(0, 1, 0));
      // Turning offset and box together keeps each fin pointing outwards. It starts at 5.5g,
      // inside the 6g hull, so no gap shows at the joint.
      P.addBox(r, q * glm::vec3(7.5f * g, 12.0f * g, 0), glm::vec3(4.0f, 12.0f, 0.8f) * g, q);
    }
    P.addCyl(l, {0, 0, 0}, 4.0f * g, 6.0f * g);
    P.addBox(st, {16.0f * g, 45.0f * g, 0}, glm::vec3(5.0f, 90.0f, 5.0f) * g);
    // Counting from 1 leaves out an arm at ground level; the four sit at 18g, 36g, 54g and 72g.
    for (int n = 1; n < 5; ++n) P.addBox(st, {11.0f * g, 18.0f * float(n) * g, 0}, glm::vec3(8.0f, 1.0f, 1.0f) * g);

    return false;
  }

  // The result tells whether the parts are already built, not whether the name was known. An
  // unknown name returns false with `P` empty, so the landmark's object is created with nothing to
  // see.
  bool build(const std::string& k) {
    if (k == "lighthouse") return lighthouse();
    if (k == "wheel") return wheel();
    if (k == "pyramid") return pyramid();
    if (k == "spire") return spire();
    if (k == "bridge") return bridge();
    if (k == "windmills") return windmills();
    if (k == "skyscrapers") return skyscrapers();
    if (k == "mesa") return mesa();
    if (k == "mountain") return mountain();
    if (k == "dome") return dome();
    if (k == "halo") return halo();
    if (k == "gateway") return gateway();
    if (k == "crane") return crane();
    if (k == "stadium") return stadium();
    if (k == "rocket") return rocket();
    return false;
  }
};

}  // namespace

// Makes the palette once from the level's look, then for each landmark item finds its foot,
// creates its object and lets a Site fill it. What the Site leaves in its parts is built here.
void buildLandmarks(Ctx& c) {
  const LevelLook& lk = c.L.look;
  const bool sky = c.L.mode == Mode::Stunt;
  const Material white = mat(glm::mix(lk.edge, glm::vec3(1.0f), 0.5f), "concrete", {0.1f, 0.1f});
  const Material paint = mat(lk.kerbA, "", {1, 1}, 0.25f);
  const Material second = mat(lk.kerbB, "", {1, 1}, 0.2f);
  const Material glow = mat(glm::mix(lk.kerbA, glm::vec3(1.0f, 0.95f, 0.8f), 0.5f), "", {1, 1}, 1.0f);
  const Material steel = mat(lk.edge * 0.55f, "", {1, 1}, 0.05f);
  const Material windows = mat(glm::mix(lk.edge, lk.kerbB, 0.3f), "stripes", {0.25f, 0.5f}, 0.45f);
  const Material rock =
      mat(glm::mix(lk.ground, glm::vec3(0.72f, 0.45f, 0.3f), 0.55f), "concrete", {0.05f, 0.05f}, 0.1f);
  const Material snow = mat({0.95f, 0.97f, 1.0f}, "concrete", {0.05f, 0.05f}, 0.2f);

  for (const ItemDef& it : c.L.items) {
    if (it.kind != ItemKind::Landmark) continue;
    TrackSample s = c.at(it.at);
    // Flattening the road's right vector makes the offset a purely horizontal distance, even where
    // the road banks. It needs a right vector that is not vertical, as a zero vector cannot be
    // normalized.
    glm::vec3 side = glm::normalize(glm::vec3(s.right.x, 0.0f, s.right.z));
    glm::vec3 foot = s.position + side * it.offset;
    // The foot is always at height zero, whatever the road's height, which is passed on separately
    // for `grow`, `gateway` and `stadium`.
    foot.y = 0.0f;
    const float roadY = s.position.y;
    GameObject& o = c.object("Landmark_" + it.scenery, foot, flatFacing(s));
    // The closing empty braces give each landmark a fresh set of parts, so nothing carries over
    // from the one before.
    Site site{c, o, lk, sky, roadY, foot, s, white, paint, glow, steel, windows, rock, snow, {}};
    if (!site.build(it.scenery)) site.P.build(c, o, "LandmarkPart");
  }
}

}  // namespace game::track::build
