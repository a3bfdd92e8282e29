/*
 * Draws the UI's icons from formulas into the atlas. Each icon is a function from a point to a
 * signed distance and a tone, put together from a few primitives and set operations. The build
 * step samples it at every pixel of a square cell and stores tone and distance as two bytes, then
 * adds two plain images, a glow and a gradient, that are not distance fields. The shape list is
 * made once and shared by the name list and the build, so both follow the same order. Lookups by
 * name find sprites only after the build has run.
 */
#include "engine/ui/Sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Distances in the sprite's own space: [-1, 1] on both axes, y up, negative inside.
struct Shape {
  float d;
  // Brightness of the fill, stored apart from the distance, so it can mark details inside a shape
  // without changing its outline.
  float tone = 1.0f;
};

float circle(glm::vec2 p, glm::vec2 c, float r) { return glm::length(p - c) - r; }
// `h` holds half the width and height. Outside, the positive parts of q give the distance to the
// nearest edge or corner; inside, the larger negative part does. The centre of a box with h (1,
// 0.5) gives -0.5.
float box(glm::vec2 p, glm::vec2 c, glm::vec2 h) {
  glm::vec2 q = glm::abs(p - c) - h;
  return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f);
}
// Shrinks the box by r and grows the result by r, so the outer size stays `h` and just the corners
// change. `r` must not exceed the smaller half size.
float roundBox(glm::vec2 p, glm::vec2 c, glm::vec2 h, float r) { return box(p, c, h - r) - r; }
float capsule(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r) {
  glm::vec2 pa = p - a, ba = b - a;
  // Clamping to the segment is what rounds the ends. `a` and `b` must differ, or this divides by
  // zero.
  float t = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * t) - r;
}
// `r` is the radius of the band's middle and `thick` half its width: 0.82 and 0.13 cover radii
// 0.69 to 0.95.
float ring(glm::vec2 p, glm::vec2 c, float r, float thick) { return std::abs(glm::length(p - c) - r) - thick; }
float polygon(glm::vec2 p, const std::vector<glm::vec2>& v) {
  // Needs at least one point. Distances stay squared until the return, so one square root is
  // enough.
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.0f;
  // `j` trails `i` and starts at the last point, which closes the outline. Equal neighbouring
  // points would make an edge of zero length and a division by zero.
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, i++) {
    glm::vec2 e = v[j] - v[i], w = p - v[i];
    glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    // The sign flips for each edge that crosses the horizontal line through p on one side of it,
    // so an odd number of crossings means inside. Points may be listed clockwise or
    // counter-clockwise.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}
// Removes b from a. Like join, it keeps the outline exact, though away from the outline the value
// may be just an estimate of the distance.
float cut(float a, float b) { return std::max(a, -b); }
float join(float a, float b) { return std::min(a, b); }
// Turns the point counter-clockwise by `a` radians; turning the sample point makes the shape
// appear turned the other way.
glm::vec2 rotate(glm::vec2 p, float a) {
  return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)};
}

std::vector<glm::vec2> starPoints(float outer, float inner, glm::vec2 c = {0, 0}) {
  std::vector<glm::vec2> pts;
  for (int i = 0; i < 10; ++i) {
    // Starts straight up and goes round in steps of 36 degrees, with outer tips at even indices
    // and inner corners at odd ones.
    float a = glm::half_pi<float>() + float(i) * glm::pi<float>() / 5.0f;
    float r = (i % 2) ? inner : outer;
    pts.push_back(c + glm::vec2(std::cos(a), std::sin(a)) * r);
  }
  return pts;
}

float speaker(glm::vec2 p) {
  return polygon(p, {{-0.85f, 0.3f}, {-0.45f, 0.3f}, {0.0f, 0.75f}, {0.0f, -0.75f}, {-0.45f, -0.3f}, {-0.85f, -0.3f}});
}

using ShapeFn = std::function<Shape(glm::vec2)>;

// Plain forms and the arrows and buttons' marks.
std::vector<std::pair<std::string, ShapeFn>> baseShapes() {
  return {
      {"circle",
       [](glm::vec2 p) {
         return Shape{circle(p, {0, 0}, 0.95f)};
       }},
      {"ring",
       [](glm::vec2 p) {
         return Shape{ring(p, {0, 0}, 0.82f, 0.13f)};
       }},
      {"lock",
       [](glm::vec2 p) {
         float body = roundBox(p, {0, -0.32f}, {0.7f, 0.55f}, 0.14f);
         // max() intersects, keeping the ring above y = 0.2. The body's top is at 0.23, so the two
         // overlap and leave no gap.
         float shackle = std::max(ring(p, {0, 0.3f}, 0.42f, 0.12f), 0.2f - p.y);
         float keyhole = join(circle(p, {0, -0.22f}, 0.13f), box(p, {0, -0.45f}, {0.055f, 0.18f}));
         // The keyhole is cut before the shackle is joined, so it affects the body alone.
         return Shape{join(cut(body, keyhole), shackle)};
       }},
      {"star",
       [](glm::vec2 p) {
         // A star reaches 0.98 up but about 0.79 down, so its centre is lowered by 0.06 to look
         // better centred in the cell.
         return Shape{polygon(p, starPoints(0.98f, 0.42f, {0, -0.06f}))};
       }},
      {"star_outline",
       [](glm::vec2 p) {
         // The absolute distance less 0.07 leaves a band 0.14 wide along the star's edge.
         return Shape{std::abs(polygon(p, starPoints(0.9f, 0.38f, {0, -0.06f}))) - 0.07f};
       }},
      {"coin",
       [](glm::vec2 p) {
         float r = glm::length(p);
         float star = polygon(p, starPoints(0.45f, 0.2f, {0, -0.03f}));
         // The rim and the star get full tone and the area between them 0.78, stored as 199. The
         // outline remains a plain circle.
         float tone = r > 0.74f ? 1.0f : (star < 0 ? 1.0f : 0.78f);
         return Shape{circle(p, {0, 0}, 0.95f), tone};
       }},
      {"arrow_left",
       [](glm::vec2 p) {
         // Subtracting 0.05 grows the triangle by that much and rounds its corners, so the tip
         // reaches -0.9 rather than -0.85.
         return Shape{polygon(p, {{-0.85f, 0}, {0.6f, 0.85f}, {0.6f, -0.85f}}) - 0.05f};
       }},
      {"arrow_right",
       [](glm::vec2 p) {
         return Shape{polygon(p, {{0.85f, 0}, {-0.6f, -0.85f}, {-0.6f, 0.85f}}) - 0.05f};
       }},
      {"arrow_up",
       [](glm::vec2 p) {
         return Shape{polygon(p, {{0, 0.85f}, {0.85f, -0.6f}, {-0.85f, -0.6f}}) - 0.05f};
       }},
      {"arrow_down",
       [](glm::vec2 p) {
         return Shape{polygon(p, {{0, -0.85f}, {-0.85f, 0.6f}, {0.85f, 0.6f}}) - 0.05f};
       }},
      {"chevron_left",
       [](glm::vec2 p) {
         return Shape{
             join(capsule(p, {0.35f, 0.7f}, {-0.35f, 0}, 0.14f), capsule(p, {-0.35f, 0}, {0.35f, -0.7f}, 0.14f))};
       }},
      {"chevron_right",
       [](glm::vec2 p) {
         return Shape{
             join(capsule(p, {-0.35f, 0.7f}, {0.35f, 0}, 0.14f), capsule(p, {0.35f, 0}, {-0.35f, -0.7f}, 0.14f))};
       }},
      {"back",
       [](glm::vec2 p) {
         float head = polygon(p, {{-0.9f, 0}, {-0.15f, 0.7f}, {-0.15f, -0.7f}});
         return Shape{join(head, roundBox(p, {0.3f, 0}, {0.55f, 0.17f}, 0.08f))};
       }},
      {"play",
       [](glm::vec2 p) {
         return Shape{polygon(p, {{-0.55f, 0.82f}, {0.85f, 0}, {-0.55f, -0.82f}}) - 0.06f};
       }},
      {"pause",
       [](glm::vec2 p) {
         return Shape{
             join(roundBox(p, {-0.35f, 0}, {0.2f, 0.8f}, 0.06f), roundBox(p, {0.35f, 0}, {0.2f, 0.8f}, 0.06f))};
       }},
  };
}

// The menus' icons.
std::vector<std::pair<std::string, ShapeFn>> menuShapes() {
  return {
      {"gear",
       [](glm::vec2 p) {
         float d = circle(p, {0, 0}, 0.66f);
         // The sample point is turned by 45 degrees each time and tested against one tooth at the
         // top. The tooth starts at 0.54, well inside the 0.66 disc, so the join has no seam.
         for (int i = 0; i < 8; ++i)
           d = join(d, roundBox(rotate(p, float(i) * glm::pi<float>() / 4.0f), {0, 0.74f}, {0.16f, 0.2f}, 0.04f));
         return Shape{cut(d, circle(p, {0, 0}, 0.28f))};
       }},
      {"trophy",
       [](glm::vec2 p) {
         // Cuts the circle, which would reach y = 1.0, flat at 0.88 for the rim.
         float bowl = std::max(circle(p, {0, 0.42f}, 0.58f), p.y - 0.88f);
         // Each ring is kept on its outer side, beyond 0.5 from the middle, so no handle shows
         // inside the bowl's outline.
         float handles = join(std::max(ring(p, {-0.58f, 0.5f}, 0.25f, 0.07f), p.x + 0.5f),
                              std::max(ring(p, {0.58f, 0.5f}, 0.25f, 0.07f), 0.5f - p.x));
         float stem = box(p, {0, -0.28f}, {0.1f, 0.22f});
         float base = roundBox(p, {0, -0.72f}, {0.48f, 0.14f}, 0.05f);
         float neck = roundBox(p, {0, -0.5f}, {0.26f, 0.07f}, 0.03f);
         return Shape{join(join(join(bowl, handles), join(stem, base)), neck)};
       }},
      {"home",
       [](glm::vec2 p) {
         float roof = polygon(p, {{0, 0.9f}, {0.95f, 0.05f}, {-0.95f, 0.05f}});
         float body = box(p, {0, -0.4f}, {0.62f, 0.5f});
         // The door reaches y = -0.91, just past the body's bottom at -0.9, so no thin strip is
         // left under it.
         return Shape{cut(join(roof, body), box(p, {0, -0.55f}, {0.18f, 0.36f}))};
       }},
      {"restart",
       [](glm::vec2 p) {
         float arc = ring(p, {0, 0}, 0.6f, 0.13f);
         // Takes a wedge out of the ring, from the centre toward the upper right, to make the gap
         // where the arrow head goes.
         arc = cut(arc, polygon(p, {{0, 0}, {1, 1}, {1, 0.15f}}));
         float head = polygon(p, {{0.3f, 0.95f}, {0.95f, 0.5f}, {0.3f, 0.2f}});
         return Shape{join(arc, head)};
       }},
      {"check",
       [](glm::vec2 p) {
         return Shape{join(capsule(p, {-0.65f, 0.05f}, {-0.18f, -0.5f}, 0.15f),
                           capsule(p, {-0.18f, -0.5f}, {0.7f, 0.6f}, 0.15f))};
       }},
      {"close",
       [](glm::vec2 p) {
         return Shape{
             join(capsule(p, {-0.6f, -0.6f}, {0.6f, 0.6f}, 0.15f), capsule(p, {-0.6f, 0.6f}, {0.6f, -0.6f}, 0.15f))};
       }},
      {"plus",
       [](glm::vec2 p) {
         return Shape{join(roundBox(p, {0, 0}, {0.8f, 0.17f}, 0.06f), roundBox(p, {0, 0}, {0.17f, 0.8f}, 0.06f))};
       }},
      {"info",
       [](glm::vec2 p) {
         float mark = join(circle(p, {0, 0.45f}, 0.13f), roundBox(p, {0, -0.22f}, {0.11f, 0.38f}, 0.04f));
         return Shape{cut(circle(p, {0, 0}, 0.95f), mark)};
       }},
      {"cart",
       [](glm::vec2 p) {
         float basket = polygon(p, {{-0.55f, 0.5f}, {0.9f, 0.5f}, {0.7f, -0.2f}, {-0.4f, -0.2f}});
         float handle = capsule(p, {-0.55f, 0.5f}, {-0.85f, 0.75f}, 0.08f);
         float rail = capsule(p, {-0.4f, -0.2f}, {-0.45f, -0.4f}, 0.07f);
         float wheels = join(circle(p, {-0.3f, -0.62f}, 0.15f), circle(p, {0.55f, -0.62f}, 0.15f));
         return Shape{join(join(basket, handle), join(rail, wheels))};
       }},
      {"sound_on",
       [](glm::vec2 p) {
         // Two rings around the same centre, cut to the part on the right, so they read as arcs
         // leaving the speaker.
         float waves = join(std::max(ring(p, {0.05f, 0}, 0.4f, 0.07f), 0.15f - p.x),
                            std::max(ring(p, {0.05f, 0}, 0.72f, 0.07f), 0.2f - p.x));
         return Shape{join(speaker(p), waves)};
       }},
      {"sound_off",
       [](glm::vec2 p) {
         float x =
             join(capsule(p, {0.3f, -0.35f}, {0.85f, 0.35f}, 0.08f), capsule(p, {0.3f, 0.35f}, {0.85f, -0.35f}, 0.08f));
         return Shape{join(speaker(p), x)};
       }},
      {"music",
       [](glm::vec2 p) {
         float heads = join(circle(p, {-0.45f, -0.55f}, 0.25f), circle(p, {0.55f, -0.4f}, 0.25f));
         float stems = join(box(p, {-0.24f, 0.05f}, {0.06f, 0.6f}), box(p, {0.76f, 0.2f}, {0.06f, 0.6f}));
         float beam = polygon(p, {{-0.3f, 0.5f}, {0.82f, 0.8f}, {0.82f, 0.6f}, {-0.3f, 0.3f}});
         return Shape{join(join(heads, stems), beam)};
       }},
  };
}

// The game's own pictures: car, gift, nitro, the driving controls, the boards.
std::vector<std::pair<std::string, ShapeFn>> gameShapes() {
  return {
      {"car",
       [](glm::vec2 p) {
         float body = roundBox(p, {0, -0.15f}, {0.95f, 0.28f}, 0.12f);
         float cabin = polygon(p, {{-0.55f, 0.1f}, {-0.3f, 0.5f}, {0.35f, 0.5f}, {0.6f, 0.1f}});
         float windows = join(polygon(p, {{-0.42f, 0.14f}, {-0.24f, 0.42f}, {0.0f, 0.42f}, {0.0f, 0.14f}}),
                              polygon(p, {{0.08f, 0.14f}, {0.08f, 0.42f}, {0.3f, 0.42f}, {0.48f, 0.14f}}));
         float wheels = join(circle(p, {-0.52f, -0.45f}, 0.22f), circle(p, {0.52f, -0.45f}, 0.22f));
         // The wheels are tested first because they overlap the body. Windows alter the tone
         // alone, and they remain part of the solid silhouette.
         float tone = wheels < 0 ? 0.35f : (windows < 0 ? 0.6f : 1.0f);
         return Shape{join(join(body, cabin), wheels), tone};
       }},
      {"gift",
       [](glm::vec2 p) {
         float b = join(box(p, {0, -0.35f}, {0.72f, 0.5f}), box(p, {0, 0.3f}, {0.85f, 0.17f}));
         float ribbon = box(p, {0, -0.2f}, {0.12f, 0.7f});
         float bow = join(circle(p, {-0.25f, 0.62f}, 0.2f), circle(p, {0.25f, 0.62f}, 0.2f));
         // The bow adds to the outline, while the ribbon merely darkens what is already inside it;
         // the ends of the ribbon that stick out past the boxes are not drawn.
         return Shape{join(b, bow), (ribbon < 0 || bow < 0) ? 0.7f : 1.0f};
       }},
      {"video",
       [](glm::vec2 p) {
         float body = roundBox(p, {-0.18f, 0}, {0.62f, 0.5f}, 0.12f);
         float lens = polygon(p, {{0.42f, 0.05f}, {0.95f, 0.45f}, {0.95f, -0.45f}, {0.42f, -0.05f}});
         return Shape{join(body, lens)};
       }},
      {"nitro",
       [](glm::vec2 p) {
         float flame = join(circle(p, {0, -0.35f}, 0.5f), polygon(p, {{0, 0.95f}, {0.48f, -0.2f}, {-0.48f, -0.2f}}));
         float core = join(circle(p, {0, -0.42f}, 0.25f), polygon(p, {{0, 0.3f}, {0.24f, -0.35f}, {-0.24f, -0.35f}}));
         return Shape{flame, core < 0 ? 0.65f : 1.0f};
       }},
      {"lightning",
       [](glm::vec2 p) {
         return Shape{polygon(
             p, {{0.15f, 0.95f}, {-0.55f, -0.1f}, {-0.05f, -0.1f}, {-0.2f, -0.95f}, {0.55f, 0.15f}, {0.05f, 0.15f}})};
       }},
      {"wheel",
       [](glm::vec2 p) {
         float rim = ring(p, {0, 0}, 0.8f, 0.13f);
         float hub = circle(p, {0, 0}, 0.2f);
         float spokes = join(capsule(p, {-0.75f, 0.05f}, {0.75f, 0.05f}, 0.1f), capsule(p, {0, 0}, {0, -0.75f}, 0.1f));
         return Shape{join(join(rim, hub), spokes)};
       }},
      {"pedal",
       [](glm::vec2 p) {
         float body = roundBox(p, {0, 0}, {0.6f, 0.9f}, 0.18f);
         // Larger than any distance within a cell, so the first groove replaces it. The grooves
         // lie at y = -0.54, -0.18, 0.18 and 0.54.
         float grooves = 10;
         for (int i = 0; i < 4; ++i)
           grooves = std::min(grooves, box(p, {0, -0.54f + 0.36f * float(i)}, {0.42f, 0.06f}));
         return Shape{body, grooves < 0 ? 0.7f : 1.0f};
       }},
      {"leaderboard",
       [](glm::vec2 p) {
         // The centres and half heights are paired so that all three bars stand on y = -0.85:
         // -0.45 - 0.4, -0.25 - 0.6 and -0.55 - 0.3.
         return Shape{join(join(box(p, {-0.6f, -0.45f}, {0.25f, 0.4f}), box(p, {0, -0.25f}, {0.25f, 0.6f})),
                           box(p, {0.6f, -0.55f}, {0.25f, 0.3f}))};
       }},
      {"share",
       [](glm::vec2 p) {
         float dots = join(join(circle(p, {0.55f, 0.6f}, 0.25f), circle(p, {0.55f, -0.6f}, 0.25f)),
                           circle(p, {-0.55f, 0}, 0.25f));
         float lines =
             join(capsule(p, {-0.55f, 0}, {0.55f, 0.6f}, 0.07f), capsule(p, {-0.55f, 0}, {0.55f, -0.6f}, 0.07f));
         return Shape{join(dots, lines)};
       }},
  };
}

// Every sprite in atlas order.
const std::vector<std::pair<std::string, ShapeFn>>& shapes() {
  // Built on first use and then kept, so the references handed out stay valid.
  static const std::vector<std::pair<std::string, ShapeFn>> list = [] {
    std::vector<std::pair<std::string, ShapeFn>> all = baseShapes();
    for (auto* more : {&menuShapes, &gameShapes})
      for (auto& shape : more()) all.push_back(std::move(shape));
    return all;
  }();
  return list;
}

constexpr int kCell = 96;
// The span from -1 to 1 takes 84 of the 96 pixels, leaving a 6-pixel margin on each side for the
// field to fall off in. Shapes that go beyond 1 eat into that margin.
constexpr float kUnitPx = 42.0f;  // pixels per sprite-space unit inside a cell

}  // namespace

const std::vector<std::string>& SpriteSheet::names() {
  static std::vector<std::string> n = [] {
    std::vector<std::string> v;
    for (auto& s : shapes()) v.push_back(s.first);
    // These two have no shape function and are added by hand, so another plain image in build()
    // needs its name here too.
    v.push_back("glow");
    v.push_back("gradient");
    return v;
  }();
  return n;
}

void SpriteSheet::build(UiAtlas& atlas) {
  for (auto& [name, fn] : shapes()) {
    SpriteInfo info;
    // The first shape that does not fit ends the build; those stored before it can still be found.
    if (!atlas.allocate(kCell, kCell, info.region)) {
      logError("sprites: the UI atlas is full at \"", name, "\"");
      return;
    }
    // Samples are taken at pixel centres: x = 0 gives (0.5 - 48) / 42 = -1.13, x = 95 gives 1.13,
    // and y = 0, the top row, gives +1.13.
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x) {
        // Rows go top-down in the atlas; sprite space has y up.
        glm::vec2 p{(float(x) + 0.5f - kCell * 0.5f) / kUnitPx, (kCell * 0.5f - float(y) - 0.5f) / kUnitPx};
        Shape s = fn(p);
        std::uint8_t* px = atlas.pixel(info.region.x + x, info.region.y + y);
        auto tone = std::uint8_t(std::clamp(s.tone, 0.0f, 1.0f) * 255.0f + 0.5f);
        px[0] = tone;
        // Multiplying by kUnitPx turns the distance into pixels, as for baked glyphs. The edge
        // lands on 180, the inside goes up to 255 and the outside down to 0.
        px[1] = std::uint8_t(std::clamp(180.0f - UiAtlas::kSdfPixelScale * s.d * kUnitPx, 0.0f, 255.0f));
      }
    sprites_[name] = info;
  }
  SpriteInfo glow;
  glow.distanceField = false;
  if (atlas.allocate(64, 64, glow.region)) {
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        // 0 near the centre and 1 at the middle of each side; the corners go beyond 1 and are
        // clamped to nothing.
        float r = glm::length(glm::vec2(float(x) + 0.5f - 32, float(y) + 0.5f - 32)) / 32.0f;
        float a = std::clamp(1.0f - r, 0.0f, 1.0f);
        std::uint8_t* px = atlas.pixel(glow.region.x + x, glow.region.y + y);
        px[0] = 255;
        // Squaring softens the falloff toward the rim: halfway out, 0.5 * 0.5 * 255 is stored as
        // 63.
        px[1] = std::uint8_t(a * a * 255.0f);
      }
    sprites_["glow"] = glow;
  }
  // Top-lit backdrop: full at the top, darker toward the bottom, tinted by the colour.
  SpriteInfo gradient;
  gradient.distanceField = false;
  if (atlas.allocate(8, 64, gradient.region)) {
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 8; ++x) {
        std::uint8_t* px = atlas.pixel(gradient.region.x + x, gradient.region.y + y);
        // Runs from 255 in the top row to 127 in the bottom row, with the second byte full
        // throughout.
        px[0] = std::uint8_t(255.0f * (1.0f - 0.5f * float(y) / 63.0f));
        px[1] = 255;
      }
    // Sample inside the strip so the ends do not blend with the neighbours.
    gradient.region.uvMin.x = gradient.region.uvMax.x = (float(gradient.region.x) + 4.0f) / UiAtlas::kWidth;
    gradient.region.uvMin.y += 0.5f / UiAtlas::kHeight;
    gradient.region.uvMax.y -= 0.5f / UiAtlas::kHeight;
    // Stored after the coordinates are narrowed, as the map keeps a copy.
    sprites_["gradient"] = gradient;
  }
  atlas.touch();
}

// Null for a name that was not built, including "rounded", "rounded_small" and "pill", which
// cornerRadius handles.
const SpriteInfo* SpriteSheet::find(const std::string& name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

// A radius of 0 or more means a rectangle, and -1 means the name is not one of these forms. The
// radius is capped at half the shorter side: "rounded" at 200x30 gives min(18, 15) = 15.
float SpriteSheet::cornerRadius(const std::string& name, float w, float h) {
  float half = std::min(w, h) * 0.5f;
  if (name.empty()) return 0.0f;
  if (name == "rounded") return std::min(18.0f, half);
  if (name == "rounded_small") return std::min(8.0f, half);
  if (name == "pill") return half;
  return -1.0f;
}

}  // namespace engine
