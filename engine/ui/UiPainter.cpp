/*
 * Turns canvases into one vertex list plus batches that split it wherever the clip changes.
 * begin() has to run first, as it opens the batch that polygon() counts into. paintCanvas() then
 * walks the objects and adds each one's images and texts, then its focus ring, then its slider or
 * field parts, so list order is paint order. Every shape ends in polygon(), which writes the
 * drawing mode into the vertices, so flat, distance-field and rounded shapes share a batch. scale_
 * holds the pixels per canvas unit of the canvas being painted.
 */
#include "engine/ui/UiPainter.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/world/RenderWorld.h"

namespace engine {
namespace {

constexpr float kTexture = 0, kDistance = 1, kRounded = 2;

// Adding 0.5 rounds to nearest, so 0.5 gives 128. The clamp matters for hover tints, which can
// pass 1.
std::uint8_t byte(float v) { return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Two triangles as six plain vertices. Corners are fractions of the target rectangle, so a partial
// quad crops a picture instead of squeezing it.
std::vector<glm::vec2> unitQuad(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
}

// Boundary point of the unit square seen from its centre at a clockwise angle from 12 o'clock.
glm::vec2 squareEdge(float angle) {
  // Dividing by the larger component pushes the direction out to the border: 0 gives (0.5, 1), 45
  // degrees gives (1, 1). The larger one is at least about 0.7, so the division cannot hit zero.
  glm::vec2 d{std::sin(angle), std::cos(angle)};
  return glm::vec2(0.5f) + d * (0.5f / std::max(std::abs(d.x), std::abs(d.y)));
}

// Builds triangles from the centre to successive border points. An amount of 0.25 ends at 90
// degrees with stops at 0, 45 and 90, giving two triangles that fill the top right quarter.
std::vector<glm::vec2> radialFan(float amount, bool counterClockwise) {
  std::vector<glm::vec2> tris;
  float end = amount * glm::two_pi<float>();
  std::vector<float> stops{0.0f};
  for (int k = 0; k < 4; ++k) {
    // Corners lie at 45, 135, 225 and 315 degrees. Each one passed needs its own stop, or a
    // straight edge would cut it off.
    float corner = glm::quarter_pi<float>() + float(k) * glm::half_pi<float>();
    if (corner < end) stops.push_back(corner);
  }
  stops.push_back(end);
  for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
    glm::vec2 a = squareEdge(stops[i]), b = squareEdge(stops[i + 1]);
    if (counterClockwise) {
      // Mirroring x turns the clockwise sweep into a counter-clockwise one from the same 12
      // o'clock start.
      a.x = 1 - a.x;
      b.x = 1 - b.x;
    }
    tris.insert(tris.end(), {glm::vec2(0.5f), a, b});
  }
  return tris;
}

}  // namespace

namespace {
std::string faceFile(const std::filesystem::path& wanted, const char* system) {
  if (wanted.empty()) return system;
  // With an error code, a path that cannot be examined counts as missing instead of throwing.
  std::error_code ec;
  if (std::filesystem::is_regular_file(wanted, ec)) return wanted.string();
  logWarn("font: \"", wanted.string(), "\" is missing; using \"", system, "\"");
  return system;
}
}  // namespace

UiPainter::UiPainter(const std::filesystem::path& glyphCacheDir, const UiFonts& fonts) {
  Font::BakeOptions bake;
  bake.cacheDir = glyphCacheDir;
  bake.bakedDirs = fonts.baked;
  regular_.load(faceFile(fonts.regular, kRegularFont), atlas_, bake);
  if (!bold_.load(faceFile(fonts.bold, kBoldFont), atlas_, bake)) logWarn("font: bold text falls back to no text");
  sprites_.build(atlas_);
}

void UiPainter::begin(glm::vec2 screen) {
  screen_ = screen;
  vertices_.clear();
  batches_.clear();
  // One batch is always open, so batches_.back() is valid in setClip() and polygon().
  batches_.push_back({});
  graphics_ = 0;
}

void UiPainter::setClip(bool on, const Rect& clip) {
  UiBatch& cur = batches_.back();
  // With clipping off on both sides the rectangles are not compared, as they have no effect.
  bool same = cur.scissor == on &&
              (!on || (cur.clip.x == clip.x && cur.clip.y == clip.y && cur.clip.w == clip.w && cur.clip.h == clip.h));
  if (same) return;
  // A batch without vertices is retargeted, so clip changes that draw nothing leave no empty
  // batches behind.
  if (cur.count == 0) {
    cur.scissor = on;
    cur.clip = clip;
    return;
  }
  // Starts at the current vertex count, so batches cover the list in consecutive ranges.
  batches_.push_back({vertices_.size(), 0, on, clip});
}

void UiPainter::polygon(const std::vector<glm::vec2>& unit, const Rect& px, glm::vec2 uvMin, glm::vec2 uvMax,
                        glm::vec4 color, float mode, float radius) {
  std::uint8_t c[4] = {byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
  // Half sizes pair with the rounded mode's uv, which is the pixel offset from the centre: a box
  // 100 wide runs from -50 to 50 with a half width of 50. They describe the whole rectangle even
  // when `unit` covers only part of it, so a partial fill keeps the full shape's outline.
  glm::vec4 shape{mode, px.w * 0.5f, px.h * 0.5f, radius};
  for (glm::vec2 n : unit) {
    UiVertex v;
    v.position = {px.x + n.x * px.w, px.y + n.y * px.h, 0};
    // uvMin is the top-left texel: y flips against our y-up rectangles.
    v.uv = mode == kRounded ? glm::vec2((n.x - 0.5f) * px.w, (n.y - 0.5f) * px.h)
                            : glm::vec2(uvMin.x + (uvMax.x - uvMin.x) * n.x, uvMax.y + (uvMin.y - uvMax.y) * n.y);
    std::copy(c, c + 4, v.color);
    v.shape = shape;
    vertices_.push_back(v);
  }
  batches_.back().count += unit.size();
}

void UiPainter::fillRect(const Rect& px, glm::vec4 color, float radius) {
  // The same white texel serves all corners, so the vertex colour comes through unchanged.
  glm::vec2 w = atlas_.whiteUv();
  if (radius > 0)
    polygon(unitQuad(0, 0, 1, 1), px, w, w, color, kRounded, radius);
  else
    polygon(unitQuad(0, 0, 1, 1), px, w, w, color, kTexture, 0);
}

void UiPainter::drawSprite(const std::string& name, const Rect& px, glm::vec4 color) {
  const SpriteInfo* s = sprites_.find(name);
  if (!s) return fillRect(px, color);
  polygon(unitQuad(0, 0, 1, 1), px, s->region.uvMin, s->region.uvMax, color, s->distanceField ? kDistance : kTexture,
          0);
}

void UiPainter::drawText(const std::string& s, const Rect& px, float sizePx, glm::vec4 color, TextAlign align,
                         bool bold, bool wrap, float minSizePx) {
  const Font& f = font(bold);
  if (!f.loaded() || s.empty() || color.a <= 0) return;
  TextLayout lay = layoutText(f, s, sizePx, px, align, wrap, minSizePx);
  for (const PlacedGlyph& g : lay.glyphs) polygon(unitQuad(0, 0, 1, 1), g.quad, g.uvMin, g.uvMax, color, kDistance, 0);
}

void UiPainter::image(const Image& img, const Rect& rect, glm::vec4 color) {
  if (color.a <= 0.002f || rect.w <= 0 || rect.h <= 0) return;
  ++graphics_;
  Rect px = rect;
  // Above 0 is a rounded shape, below 0 a name to look up in the atlas, and exactly 0 stays a
  // plain rectangle on the white texel.
  float radius = SpriteSheet::cornerRadius(img.sprite, px.w, px.h / 1.0f);
  glm::vec2 uvMin = atlas_.whiteUv(), uvMax = uvMin;
  float mode = kTexture;
  if (radius > 0) {
    mode = kRounded;
    radius *= scale_;
    // Caps the radius at half the shorter side, where opposite corners just meet: 10 for a 40 by
    // 20 box.
    radius = std::min(radius, std::min(px.w, px.h) * 0.5f);
  } else if (radius < 0) {
    if (const SpriteInfo* s = sprites_.find(img.sprite)) {
      uvMin = s->region.uvMin;
      uvMax = s->region.uvMax;
      mode = s->distanceField ? kDistance : kTexture;
      // Our sprites are square: keep them square unless asked to stretch.
      if (img.preserveAspect) {
        // Centres the square: in a 100 by 40 rectangle the side is 40 and x moves by 30.
        float side = std::min(px.w, px.h);
        px = {px.x + (px.w - side) * 0.5f, px.y + (px.h - side) * 0.5f, side, side};
      }
    } else if (unknownSprites_.insert(img.sprite).second) {
      // insert() reports a new name only once, so a missing sprite is logged once and not on each
      // frame.
      logWarn("ui: no sprite named \"", img.sprite, "\" (object \"", img.gameObject().name(),
              "\"); drawing a flat colour");
    }
  }
  float f = std::clamp(img.fillAmount, 0.0f, 1.0f);
  std::vector<glm::vec2> shape;
  switch (img.fillMethod) {
    case FillMethod::None: shape = unitQuad(0, 0, 1, 1); break;
    // With f at 0.25 the fill covers 0 to 0.25, or 0.75 to 1 when it starts from the end.
    case FillMethod::Horizontal: shape = img.fillFromEnd ? unitQuad(1 - f, 0, 1, 1) : unitQuad(0, 0, f, 1); break;
    case FillMethod::Vertical: shape = img.fillFromEnd ? unitQuad(0, 1 - f, 1, 1) : unitQuad(0, 0, 1, f); break;
    case FillMethod::Radial360: shape = radialFan(f, img.fillFromEnd); break;
  }
  // An empty fill would add only triangles without area.
  if (f <= 0 && img.fillMethod != FillMethod::None) return;
  polygon(shape, px, uvMin, uvMax, color, mode, radius);
}

void UiPainter::text(const Text& t, const Rect& px, float unitScale) {
  if (t.text.empty() || t.color.a <= 0.002f) return;
  ++graphics_;
  // The 0.01 floor keeps a bestFit minimum distinct from the 0 passed for texts without bestFit.
  drawText(t.text, px, t.fontSize * unitScale, t.color, t.align, t.bold, true,
           t.bestFit ? std::max(0.01f, t.minFontSize * unitScale) : 0.0f);
}

// The keyboard's focus: a gold frame just outside the button.
void UiPainter::focusRing(const Rect& px, float unitScale) {
  // At scale 1 the frame is 4 thick with a gap of 3, so a 100 by 40 button gets one of 114 by 54.
  // The floor of 2 pixels keeps it visible on small screens.
  const float w = std::max(2.0f, 4.0f * unitScale), gap = 3.0f * unitScale;
  const Rect o{px.x - gap - w, px.y - gap - w, px.w + 2 * (gap + w), px.h + 2 * (gap + w)};
  const glm::vec4 gold{1.0f, 0.8f, 0.15f, 1.0f};
  fillRect({o.x, o.y, o.w, w}, gold);
  fillRect({o.x, o.y + o.h - w, o.w, w}, gold);
  fillRect({o.x, o.y, w, o.h}, gold);
  fillRect({o.x + o.w - w, o.y, w, o.h}, gold);
}

void UiPainter::slider(const Slider& s, const Rect& px) {
  if (s.area) return;  // a pad's look is its own children
  float n = std::clamp(s.normalized(), 0.0f, 1.0f);
  float barH = px.h * 0.4f;
  Rect bar{px.x, px.y + (px.h - barH) * 0.5f, px.w, barH};
  glm::vec4 dim = s.interactable ? glm::vec4(1) : s.disabledColor;
  if (n > 0) {
    // Cuts the quad at n while the radius belongs to the whole bar, so the left end stays round
    // and the cut is straight under the knob.
    glm::vec2 w = atlas_.whiteUv();
    polygon(unitQuad(0, 0, n, 1), bar, w, w, s.fillColor * dim, kRounded, barH * 0.5f);
  }
  float d = px.h;
  // The knob's centre travels the full width, so at either end half of it sticks out: on a 200 by
  // 40 slider at 1 it spans 180 to 220.
  Rect knob{px.x + n * px.w - d * 0.5f, px.y, d, d};
  // The shadow goes in before the knob and sits 6% lower, as y points up.
  fillRect({knob.x, knob.y - d * 0.06f, d, d}, {0, 0, 0, 0.25f * dim.a}, d * 0.5f);
  fillRect(knob, s.handleColor * (s.pressed ? s.pressedColor : dim), d * 0.5f);
}

void UiPainter::field(const InputField& f, const Rect& px, float unitScale, double seconds) {
  float pad = 12.0f * unitScale;
  Rect box{px.x + pad, px.y, std::max(0.0f, px.w - 2 * pad), px.h};
  float size = f.fontSize * unitScale;
  const Font& fnt = font(false);
  bool showPlaceholder = f.text.empty() && !f.placeholder.empty();
  if (showPlaceholder) {
    glm::vec4 c = f.textColor;
    c.a *= 0.45f;
    drawText(f.placeholder, box, size, c, TextAlign::Left, false, false);
  }
  // Empty text is laid out as a space, so there is still a baseline to place the caret on.
  TextLayout lay = layoutText(fnt, f.text.empty() ? " " : f.text, size, box, TextAlign::Left, false);
  float baseY = lay.firstBaseline;
  float caretTop = baseY + fnt.ascent(size), caretBottom = baseY + fnt.descent(size);
  std::size_t a = std::min({f.selectionAnchor, f.caret, f.text.size()});
  std::size_t b = std::min(std::max(f.selectionAnchor, f.caret), f.text.size());
  if (f.focused && a != b) {
    // Offsets become pixels by measuring the text before them. This matches the drawn text because
    // it is left-aligned, unwrapped and of the same size.
    float x0 = box.x + fnt.measure(std::string_view(f.text).substr(0, a), size);
    float x1 = box.x + fnt.measure(std::string_view(f.text).substr(0, b), size);
    // Added before the text, so the highlight lies behind the letters.
    fillRect({x0, caretBottom, x1 - x0, caretTop - caretBottom}, {0.3f, 0.55f, 1.0f, 0.45f});
  }
  if (!f.text.empty()) drawText(f.text, box, size, f.textColor, TextAlign::Left, false, false);
  // Blinks at 1 Hz, on for the first half.
  if (f.focused && std::fmod(seconds, 1.0) < 0.5) {
    float x = box.x + fnt.measure(std::string_view(f.text).substr(0, std::min(f.caret, f.text.size())), size);
    fillRect({x, caretBottom, std::max(1.0f, 2.0f * unitScale), caretTop - caretBottom}, f.textColor);
  }
}

void UiPainter::paintCanvas(Canvas& canvas, double seconds) {
  canvas.fitTo(screen_);
  // Set before the walk, since image() also reads it for corner radii.
  scale_ = Canvas::scaleFor(screen_, canvas.referenceSize);
  struct Tint {
    const Image* image;
    glm::vec4 color;
  };
  // Kept for the whole canvas, because a Selectable's target graphic may sit on another object;
  // the tint reaches it if that object is visited later.
  std::vector<Tint> tints;
  walkCanvas(canvas, [&](const UiNode& n) {
    Rect px{n.rect.x * scale_, n.rect.y * scale_, n.rect.w * scale_, n.rect.h * scale_};
    Rect clip{n.clip.x * scale_, n.clip.y * scale_, n.clip.w * scale_, n.clip.h * scale_};
    if (n.clipped && (clip.w <= 0 || clip.h <= 0)) return false;
    setClip(n.clipped, clip);
    float unit = scale_ * n.scale.y;
    const Selectable* sel = nullptr;
    for (auto& c : n.object->components())
      if (auto* s = dynamic_cast<const Selectable*>(c.get())) {
        sel = s;
        break;
      }
    if (sel) {
      const Image* target = sel->targetGraphic.get();
      // Falls back to the object's own Image only when no target was ever set. A handle that still
      // holds a pointer but no longer resolves gets no tint.
      if (!target && !sel->targetGraphic.ptrUnchecked()) target = n.object->getComponent<Image>();
      // Disabled wins over pressed, and pressed over normal.
      glm::vec4 tint = !sel->interactable ? sel->disabledColor : sel->pressed ? sel->pressedColor : sel->normalColor;
      // Hover lifts the face a little toward white, as desktop buttons answer the pointer.
      if (sel->highlighted && !sel->pressed && sel->interactable) tint = glm::vec4(glm::vec3(tint) * 1.18f, tint.a);
      if (target) tints.push_back({target, tint});
    }
    for (auto& c : n.object->components()) {
      if (auto* img = dynamic_cast<const Image*>(c.get())) {
        glm::vec4 color = img->color;
        // Tints multiply, so an image targeted by two Selectables takes both.
        for (auto& t : tints)
          if (t.image == img) color *= t.color;
        image(*img, px, color);
      } else if (auto* t = dynamic_cast<const Text*>(c.get())) {
        text(*t, px, unit);
      }
    }
    if (sel && sel->focused) focusRing(px, unit);
    if (sel) {
      if (auto* s = dynamic_cast<const Slider*>(sel))
        slider(*s, px);
      else if (auto* f = dynamic_cast<const InputField*>(sel))
        field(*f, px, unit, seconds);
    }
    return true;
  });
  // Ends the last object's clip, so the next canvas does not start inside it.
  setClip(false, {});
}

void UiPainter::paintAll(const RenderWorld& world, double seconds) {
  for (Canvas* c : drawOrderCanvases(world)) paintCanvas(*c, seconds);
}

}  // namespace engine
