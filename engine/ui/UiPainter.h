// Turns the active UI into triangles: images (flat, rounded, sprites, fills),
// texts, sliders and input fields, in drawing order, in pixels. Owns the UI
// atlas, the fonts and the sprites. GL-free: the renderer uploads the vertex
// list and draws the batches; tests and the bench can run it without a GPU.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/Font.h"
#include "engine/ui/Sprites.h"
#include "engine/ui/UiAtlas.h"
#include "engine/ui/UiTree.h"
#include "engine/ui/Widgets.h"

namespace engine {

struct UiVertex {
  glm::vec3 position;
  glm::vec2 uv;  // atlas uv, or the offset from the shape's centre in pixels for exact shapes
  std::uint8_t color[4];
  glm::vec4 shape;  // x: 0 texture, 1 distance field, 2 rounded rectangle; yzw: half size and radius
};

struct UiBatch {
  std::size_t first = 0, count = 0;  // vertices
  bool scissor = false;
  Rect clip;  // pixels
};

// The two faces the UI draws with. The game ships them in its asset folder; a face that is
// not there is taken from the system's DejaVu install instead.
struct UiFonts {
  static constexpr const char* kRegularName = "DejaVuSans.ttf";
  static constexpr const char* kBoldName = "DejaVuSans-Bold.ttf";
  std::filesystem::path regular, bold;  // empty: the system's
  // Where their glyphs baked with the build are (an asset folder's fonts/, the build's own).
  std::vector<std::filesystem::path> baked;
  // The faces in `folder` (an asset folder's fonts/), with the glyphs baked beside them.
  static UiFonts in(const std::filesystem::path& folder) {
    return {folder / kRegularName, folder / kBoldName, {folder}};
  }
};

class UiPainter {
 public:
  // The system's copies, for a run with no asset folder (tests, benchmarks).
  static constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  // glyphCacheDir: where the baked fonts are kept between runs (empty: bake each time).
  explicit UiPainter(const std::filesystem::path& glyphCacheDir = {}, const UiFonts& fonts = {});
  const UiAtlas& atlas() const { return atlas_; }
  // The renderer that owns this painter has uploaded the atlas: its CPU copy can go.
  void releaseAtlasPixels() { atlas_.releasePixels(); }
  const Font& font(bool bold) const { return bold ? bold_ : regular_; }
  const SpriteSheet& sprites() const { return sprites_; }

  void begin(glm::vec2 screenPixels);
  // Draws one canvas; `seconds` drives the caret blink.
  void paintCanvas(Canvas& canvas, double seconds);
  void paintAll(const RenderWorld& world, double seconds);

  // Primitives in pixels, for the debug overlay and full-screen ads.
  void fillRect(const Rect& px, glm::vec4 color, float radius = 0.0f);
  // minSizePx > 0: best fit, as layoutText.
  void drawText(const std::string& s, const Rect& px, float sizePx, glm::vec4 color, TextAlign align, bool bold,
                bool wrap = true, float minSizePx = 0.0f);
  void drawSprite(const std::string& name, const Rect& px, glm::vec4 color);

  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<UiBatch>& batches() const { return batches_; }
  int graphicsDrawn() const { return graphics_; }

 private:
  void setClip(bool on, const Rect& clipPx);
  void polygon(const std::vector<glm::vec2>& unit, const Rect& px, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color,
               float mode, float radius);
  void image(const Image& img, const Rect& px, glm::vec4 color);
  void text(const Text& t, const Rect& px, float unitScale);
  void slider(const Slider& s, const Rect& px);
  void focusRing(const Rect& px, float unitScale);
  void field(const InputField& f, const Rect& px, float unitScale, double seconds);

  UiAtlas atlas_;
  Font regular_, bold_;
  SpriteSheet sprites_;
  std::vector<UiVertex> vertices_;
  std::vector<UiBatch> batches_;
  std::unordered_set<std::string> unknownSprites_;
  glm::vec2 screen_{0};
  float scale_ = 1.0f;
  int graphics_ = 0;
};

}  // namespace engine
