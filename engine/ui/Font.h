// A TrueType face baked once into the UI atlas as distance-field glyphs, with
// the metrics to measure and lay out text at any size (sizes are em sizes in
// canvas units). Owned by the UI painter or a test; GL-free. A missing font
// file is logged once and leaves a font that measures roughly and draws nothing.
// Baking costs a few hundred milliseconds, so the build bakes the shipped faces
// beforehand (read-only folders of baked glyphs) and other faces can be kept in a
// cache folder; both are checked by a hash of the font's bytes and the bake parameters.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Utf8.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiAtlas.h"
#include "engine/ui/Widgets.h"

namespace engine {

class Font {
 public:
  static constexpr float kBakeSize = 40.0f;  // em size the distance field is made at, in pixels

  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  struct BakeOptions {
    std::filesystem::path cacheDir;         // empty: bake every time, write nothing
    std::vector<std::uint32_t> codepoints;  // empty: defaultGlyphSet()
    // Folders of glyphs baked with the build, read first and never written.
    std::vector<std::filesystem::path> bakedDirs;
  };
  // The game's glyphs: ASCII, Latin-1, Latin Extended-A and the symbols the UI uses.
  static const std::vector<std::uint32_t>& defaultGlyphSet();

  bool load(const std::string& ttfPath, UiAtlas& atlas) { return load(ttfPath, atlas, BakeOptions{}); }
  bool load(const std::string& ttfPath, UiAtlas& atlas, const BakeOptions& options);
  bool loaded() const { return loaded_; }
  // The last load took its glyphs from the cache instead of baking them.
  bool fromCache() const { return fromCache_; }
  // The last load took its glyphs from a folder baked with the build.
  bool fromBaked() const { return fromBaked_; }
  // Bakes the face into `dir` as the build does (`<stem>.glyphs`); false, with a message, when it cannot.
  static bool bakeInto(const std::string& ttfPath, const std::filesystem::path& dir,
                       const std::vector<std::uint32_t>& codepoints = {});

  struct Glyph {
    AtlasRegion region;
    glm::vec2 offset{0};  // bitmap's top-left from the pen on the baseline, bake pixels, y up
    float advance = 0;    // bake pixels
    int index = 0;        // font's glyph index, for kerning
  };
  const Glyph* glyph(std::uint32_t codepoint) const;

  float ascent(float size) const { return ascent_ * size / kBakeSize; }
  float descent(float size) const { return descent_ * size / kBakeSize; }  // negative
  float lineHeight(float size) const { return lineHeight_ * size / kBakeSize; }
  float advance(std::uint32_t cp, float size) const;
  float kerning(std::uint32_t a, std::uint32_t b, float size) const;
  // Width of the widest line of the text.
  float measure(std::string_view utf8, float size) const;

 private:
  struct Impl;
  Impl* impl_ = nullptr;
  std::unordered_map<std::uint32_t, Glyph> glyphs_;
  struct Baked;
  static std::uint64_t bakeKey(const std::vector<unsigned char>& font, const std::vector<std::uint32_t>& set);
  std::vector<Baked> bake(const std::vector<std::uint32_t>& set) const;
  void place(std::vector<Baked>& baked, UiAtlas& atlas, const std::string& path);
  static bool readCache(const std::filesystem::path& file, std::uint64_t key, std::vector<Baked>& out,
                        bool quiet = false);
  static bool writeCache(const std::filesystem::path& file, std::uint64_t key, const std::vector<Baked>& baked);

  float ascent_ = 30, descent_ = -10, lineHeight_ = 47;
  bool loaded_ = false;
  bool fromCache_ = false;
  bool fromBaked_ = false;
};

struct PlacedGlyph {
  Rect quad;               // canvas units, y up
  glm::vec2 uvMin, uvMax;  // uvMin is the top-left texel
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  std::vector<float> lineWidths;
  std::vector<float> lineLeft;  // x of each line's start, after alignment
  float lineHeight = 0;
  float firstBaseline = 0;
  float size = 0;                      // the em size the text was laid out at (smaller than asked under best fit)
  std::vector<std::size_t> lineStart;  // byte offset of each line's first character
};

// The largest size from `size` down to `minSize` at which every line of the
// text fits `width`; `minSize` when even that is too wide.
float bestFitSize(const Font& font, std::string_view utf8, float size, float minSize, float width);

// Lays text into a box: wraps at spaces when wrap is on, honours '\n', aligns
// each line, and centres the block vertically in the box. A minSize above 0
// asks for best fit: the text shrinks toward minSize instead of wrapping, and
// wraps (at minSize) only when it cannot fit even then.
TextLayout layoutText(const Font& font, std::string_view utf8, float size, const Rect& box, TextAlign align,
                      bool wrap = true, float minSize = 0.0f);

}  // namespace engine
