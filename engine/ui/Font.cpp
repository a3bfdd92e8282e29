/*
 * Turns a TrueType face into distance-field glyphs in the UI atlas, then measures and lays out
 * text from the stored metrics. Loading looks for ready glyphs in the baked folders, then in the
 * cache folder, and bakes them itself if neither has a file with the right key; all three routes
 * end in the same list, which is copied into the atlas and the glyph table. Metrics are held at
 * kBakeSize and scaled linearly to the size asked for. Layout decodes the text, settles the size,
 * breaks it into lines and then walks a pen along each baseline, so a font must be loaded before
 * its text yields quads.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include <unistd.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include "engine/core/Log.h"

namespace engine {

// stbtt_fontinfo keeps a pointer into the font's bytes rather than a copy, so `data` must live as
// long as `info` and must not be resized once stbtt_InitFont has run.
struct Font::Impl {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float scale = 1;
};

Font::Font() = default;
// Defined here because Impl is a complete type only in this source file.
Font::~Font() { delete impl_; }

namespace {

constexpr int kPadding = 5;
// The field's value on the outline, higher inside and lower outside. SpriteSheet::build also
// writes 180 at distance zero, so glyphs and sprites share one edge level.
constexpr unsigned char kOnEdge = 180;
// Eight bytes with no terminator, hence memcmp and sizeof rather than string calls. It is also
// part of the key.
constexpr char kCacheMagic[8] = {'S', 'L', 'G', 'L', 'Y', 'P', 'H', '1'};

// FNV-1a: plenty to tell one font file or glyph list from another.
struct Hash64 {
  std::uint64_t h = 1469598103934665603ull;
  void add(const void* data, std::size_t n) {
    auto p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  template <class T>
  void add(const T& v) {
    // Hashes the raw bytes, so T must have no padding; the result depends on the type's width and
    // byte order.
    add(&v, sizeof v);
  }
};

template <class T>
void put(std::string& out, const T& v) {
  // Raw bytes in the machine's own order; take() reads them back the same way.
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <class T>
bool take(std::string_view& in, T& v) {
  // A short input leaves both `in` and `v` untouched, so calls can be chained with && and stop at
  // the first missing field.
  if (in.size() < sizeof v) return false;
  // Copied rather than cast, as the bytes in the view may not be aligned for T.
  std::memcpy(&v, in.data(), sizeof v);
  in.remove_prefix(sizeof v);
  return true;
}

}  // namespace

// One glyph as baked: its metrics and its distance field, before it has a place in an atlas.
struct Font::Baked {
  std::uint32_t codepoint = 0;
  std::int32_t index = 0;
  float advance = 0;
  std::int32_t xoff = 0, yoff = 0, w = 0, h = 0;
  std::vector<std::uint8_t> sdf;  // w * h, empty when the glyph has no ink
};

const std::vector<std::uint32_t>& Font::defaultGlyphSet() {
  // Built on the first call and kept. It holds 95 + 224 + 20 = 339 code points, including U+FFFD,
  // which glyph() falls back on. Their order is hashed by bakeKey, so even a reordering makes
  // existing glyph files stale.
  static const std::vector<std::uint32_t> set = [] {
    std::vector<std::uint32_t> s;
    for (std::uint32_t c = 32; c < 127; ++c) s.push_back(c);
    for (std::uint32_t c = 160; c < 384; ++c) s.push_back(c);  // Latin-1 and Latin Extended-A
    for (std::uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2190u,
                            0x2191u, 0x2192u, 0x2193u, 0x2605u, 0x2606u, 0x2713u, 0x2715u, 0x2212u, 0x221Eu, 0xFFFDu})
      s.push_back(c);
    return s;
  }();
  return set;
}

std::uint64_t Font::bakeKey(const std::vector<unsigned char>& font, const std::vector<std::uint32_t>& set) {
  // Covers each value the baked pixels depend on. A change to the baking steps that none of these
  // values reflects needs a new kCacheMagic, or old files will still match.
  Hash64 k;
  k.add(kCacheMagic, sizeof kCacheMagic);
  k.add(kBakeSize);
  k.add(kPadding);
  k.add(kOnEdge);
  k.add(UiAtlas::kSdfPixelScale);
  // The lengths go in before the contents, so bytes cannot move between the list and the font data
  // and still give the same sequence.
  k.add(set.size());
  k.add(set.data(), set.size() * sizeof set[0]);
  k.add(font.size());
  k.add(font.data(), font.size());
  return k.h;
}

std::vector<Font::Baked> Font::bake(const std::vector<std::uint32_t>& set) const {
  std::vector<Baked> out;
  for (std::uint32_t cp : set) {
    int gi = stbtt_FindGlyphIndex(&impl_->info, int(cp));
    // Index 0 is the font's missing-glyph shape. Such code points are left out so that glyph()
    // falls back to U+FFFD, which is itself kept even at index 0 so the fallback has an entry.
    if (gi == 0 && cp != 0xFFFD) continue;
    Baked b;
    b.codepoint = cp;
    b.index = gi;
    int adv, lsb;
    stbtt_GetGlyphHMetrics(&impl_->info, gi, &adv, &lsb);
    b.advance = float(adv) * impl_->scale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&impl_->info, impl_->scale, gi, kPadding, kOnEdge, UiAtlas::kSdfPixelScale,
                                           &w, &h, &xoff, &yoff);
    // stb returns null for a glyph with no outline, such as a space; it is still kept, for its
    // advance.
    if (sdf) {
      b.xoff = xoff;
      b.yoff = yoff;
      b.w = w;
      b.h = h;
      b.sdf.assign(sdf, sdf + std::size_t(w) * std::size_t(h));
      // The bitmap belongs to stb's allocator, so it is copied above and released here.
      stbtt_FreeSDF(sdf, nullptr);
    }
    out.push_back(std::move(b));
  }
  return out;
}

void Font::place(std::vector<Baked>& baked, UiAtlas& atlas, const std::string& path) {
  bool full = false;
  for (Baked& b : baked) {
    Glyph g;
    g.index = b.index;
    g.advance = b.advance;
    // After the first failed allocation no other glyph is tried, so the error is logged once.
    // Glyphs without a place still get their advance and index stored, and text keeps its widths.
    if (!b.sdf.empty() && !full) {
      if (atlas.allocate(b.w, b.h, g.region)) {
        for (int y = 0; y < b.h; ++y)
          for (int x = 0; x < b.w; ++x) {
            std::uint8_t* px = atlas.pixel(g.region.x + x, g.region.y + y);
            // Two bytes a pixel: brightness, full for text, then the distance field.
            px[0] = 255;
            px[1] = b.sdf[std::size_t(y * b.w + x)];
          }
        // stb measures yoff downward from the baseline: -30 means the bitmap's top is 30 pixels
        // above it, stored as +30 with y up.
        g.offset = {float(b.xoff), float(-b.yoff)};
      } else {
        full = true;
        logError("font: the UI atlas is full; some glyphs of \"", path, "\" are missing");
      }
    }
    glyphs_[b.codepoint] = g;
  }
  atlas.touch();
}

namespace {

std::filesystem::path cacheFile(const std::filesystem::path& dir, const std::string& fontPath) {
  // Built from the stem alone: fonts/Sans.ttf gives Sans.glyphs. Fonts with the same stem share
  // this name, and the key inside the file tells them apart.
  return dir / (std::filesystem::path(fontPath).stem().string() + ".glyphs");
}

}  // namespace

bool Font::load(const std::string& path, UiAtlas& atlas, const BakeOptions& options) {
  fromCache_ = false;
  fromBaked_ = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    logError("font: cannot open \"", path, "\"; text will not be drawn (install fonts-dejavu-core)");
    return false;
  }
  // Parsed into a new Impl first, so a file that fails leaves the font loaded earlier, with its
  // glyphs and metrics, in place.
  auto impl = new Impl;
  impl->data.assign(std::istreambuf_iterator<char>(in), {});
  if (!stbtt_InitFont(&impl->info, impl->data.data(), stbtt_GetFontOffsetForIndex(impl->data.data(), 0))) {
    logError("font: \"", path, "\" is not a TrueType font; text will not be drawn");
    delete impl;
    return false;
  }
  delete impl_;
  impl_ = impl;
  glyphs_.clear();
  // Maps the em square, not the ascent-to-descent height, to 40 pixels, which is what makes every
  // size here an em size.
  impl_->scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, kBakeSize);
  int asc, desc, gap;
  stbtt_GetFontVMetrics(&impl_->info, &asc, &desc, &gap);
  ascent_ = float(asc) * impl_->scale;
  descent_ = float(desc) * impl_->scale;
  // `desc` is negative, so subtracting it adds. With 2048 units to the em, asc 1900, desc -500 and
  // gap 0 make 2400 units, about 46.9 bake pixels.
  lineHeight_ = float(asc - desc + gap) * impl_->scale;

  const std::vector<std::uint32_t>& set = options.codepoints.empty() ? defaultGlyphSet() : options.codepoints;
  std::uint64_t key = bakeKey(impl_->data, set);
  std::vector<Baked> baked;
  // Stays empty unless the cache folder is consulted, and an empty path is what keeps writeCache
  // from running below.
  std::filesystem::path file;
  // A face other than the one the build baked (another file under the same name) is not taken from there.
  for (const auto& dir : options.bakedDirs)
    if (!fromBaked_ && !dir.empty()) fromBaked_ = readCache(cacheFile(dir, path), key, baked, true);
  if (!fromBaked_ && !options.cacheDir.empty()) {
    file = cacheFile(options.cacheDir, path);
    fromCache_ = readCache(file, key, baked);
  }
  if (!fromCache_ && !fromBaked_) {
    baked = bake(set);
    // The result is ignored on purpose: the glyphs are already in memory, and a failed write costs
    // just another bake later.
    if (!file.empty()) writeCache(file, key, baked);
  }
  place(baked, atlas, path);
  loaded_ = true;
  return true;
}

bool Font::bakeInto(const std::string& ttfPath, const std::filesystem::path& dir,
                    const std::vector<std::uint32_t>& codepoints) {
  // Loaded with `dir` as its cache: an up-to-date file stays as it is, any other is baked anew.
  Font font;
  // A scratch atlas, needed because load() also places the glyphs; it is dropped on return.
  UiAtlas atlas;
  Font::BakeOptions o;
  o.codepoints = codepoints;
  o.cacheDir = dir;
  if (!font.load(ttfPath, atlas, o)) return false;
  const std::vector<std::uint32_t>& set = codepoints.empty() ? defaultGlyphSet() : codepoints;
  std::vector<Baked> check;
  // load() succeeds even when its cache write fails, so the file is read back with the same key to
  // prove it is there and complete.
  if (readCache(cacheFile(dir, ttfPath), bakeKey(font.impl_->data, set), check, true)) return true;
  logError("font: cannot write the baked glyphs of \"", ttfPath, "\" into \"", dir.string(), "\"");
  return false;
}

bool Font::readCache(const std::filesystem::path& file, std::uint64_t key, std::vector<Baked>& out, bool quiet) {
  // Expects `out` to arrive empty, as glyphs are appended. A file that cannot be opened is a plain
  // miss and logs nothing.
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::string_view v(bytes);
  char magic[sizeof kCacheMagic];
  std::uint64_t stored = 0;
  std::uint32_t count = 0;
  // The order matters: the key is compared before the count is believed, and the count is capped
  // before it drives the loop.
  bool ok = take(v, magic) && std::memcmp(magic, kCacheMagic, sizeof magic) == 0 && take(v, stored) && stored == key &&
            take(v, count) && count <= 65536;
  for (std::uint32_t i = 0; ok && i < count; ++i) {
    Baked b;
    // Reads the fields in the order writeCache puts them. Width and height are bounded by the
    // atlas size before they are multiplied, so the product cannot overflow, and the remaining
    // bytes must cover it.
    ok = take(v, b.codepoint) && take(v, b.index) && take(v, b.advance) && take(v, b.xoff) && take(v, b.yoff) &&
         take(v, b.w) && take(v, b.h) && b.w >= 0 && b.h >= 0 && b.w <= UiAtlas::kWidth && b.h <= UiAtlas::kHeight &&
         v.size() >= std::size_t(b.w) * std::size_t(b.h);
    if (!ok) break;
    b.sdf.assign(v.begin(), v.begin() + std::ptrdiff_t(b.w) * b.h);
    v.remove_prefix(std::size_t(b.w) * std::size_t(b.h));
    out.push_back(std::move(b));
  }
  // Bytes left over after the last glyph also make the file invalid.
  ok = ok && v.empty();
  if (!ok) {
    // Drops glyphs read before the failure, since load() passes the same vector to the next folder
    // or fills it by baking.
    out.clear();
    if (quiet) return false;
    // Another font, another glyph list or a damaged file: bake again and replace it.
    logInfo("font: the glyph cache \"", file.string(), "\" is out of date; baking the glyphs again");
  }
  return ok;
}

bool Font::writeCache(const std::filesystem::path& file, std::uint64_t key, const std::vector<Baked>& baked) {
  std::string out;
  // Layout: magic, key, count, then for each glyph seven fixed-size fields and w * h field bytes.
  // Any change here must be matched in readCache.
  out.append(kCacheMagic, sizeof kCacheMagic);
  put(out, key);
  put(out, std::uint32_t(baked.size()));
  for (const Baked& b : baked) {
    put(out, b.codepoint);
    put(out, b.index);
    put(out, b.advance);
    put(out, b.xoff);
    put(out, b.yoff);
    put(out, b.w);
    put(out, b.h);
    out.append(reinterpret_cast<const char*>(b.sdf.data()), b.sdf.size());
  }
  // Written aside and renamed over, so a crash or a second copy of the game never leaves half a file.
  std::error_code ec;
  // An error here is not checked, because opening the temporary file in a missing folder then
  // fails and is reported.
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path tmp = file;
  // The process id keeps two running copies from writing to the same temporary file, which sits
  // beside the target so the rename stays within one folder.
  tmp += ".tmp" + std::to_string(::getpid());
  {
    // The enclosing block closes the stream, and so flushes it, before the rename.
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(out.data(), std::streamsize(out.size()));
    if (!f) {
      logWarn("font: cannot write the glyph cache \"", file.string(), "\"; the glyphs are baked again next start");
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    logWarn("font: cannot write the glyph cache \"", file.string(), "\" (", ec.message(), ")");
    // Reuses `ec`, so its message has to be logged first.
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

// The pointer refers to an entry of glyphs_ and is good until the next successful load clears the
// table. Null means neither the code point nor U+FFFD is there.
const Font::Glyph* Font::glyph(std::uint32_t cp) const {
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return &it->second;
  it = glyphs_.find(0xFFFD);
  return it != glyphs_.end() ? &it->second : nullptr;
}

float Font::advance(std::uint32_t cp, float size) const {
  const Glyph* g = glyph(cp);
  float bake = g ? g->advance : kBakeSize * 0.55f;  // no font: a plausible width keeps layouts sane
  // With no glyph, size 20 gives 22 * 20 / 40 = 11 units.
  return bake * size / kBakeSize;
}

float Font::kerning(std::uint32_t a, std::uint32_t b, float size) const {
  if (!impl_) return 0;
  const Glyph* ga = glyph(a);
  const Glyph* gb = glyph(b);
  if (!ga || !gb) return 0;
  // Font units become bake pixels through `scale`, then canvas units through size / kBakeSize.
  return float(stbtt_GetGlyphKernAdvance(&impl_->info, ga->index, gb->index)) * impl_->scale * size / kBakeSize;
}

float Font::measure(std::string_view utf8, float size) const {
  float best = 0, line = 0;
  std::uint32_t prev = 0;
  for (std::uint32_t cp : decodeUtf8(utf8)) {
    if (cp == '\n') {
      best = std::max(best, line);
      line = 0;
      // Clears the pair, so no kerning is applied across a line break.
      prev = 0;
      continue;
    }
    if (prev) line += kerning(prev, cp, size);
    line += advance(cp, size);
    prev = cp;
  }
  return std::max(best, line);
}

float bestFitSize(const Font& font, std::string_view utf8, float size, float minSize, float width) {
  // A minimum above the asked size must not enlarge the text.
  minSize = std::min(minSize, size);
  float w = font.measure(utf8, size);
  // The zero test also protects the division below.
  if (w <= width || w <= 0) return size;
  // Advances and kerning scale with the size, so the width does too; the
  // margin keeps rounding from tipping the fitted line over the edge.
  float fit = size * width / w * 0.999f;
  // Size 30 and a measured width of 400 in a 200 box give 14.985; in a 100 box the fit is 7.49, so
  // a minimum of 12 wins.
  return std::max(fit, minSize);
}

namespace {

struct Line {
  std::size_t begin, end;  // code point range
  float width;
};

// Byte offset of every code point, and the text's length after the last, so callers (the caret)
// can map back.
std::vector<std::size_t> codePointOffsets(std::string_view utf8, std::size_t codePoints) {
  std::vector<std::size_t> bytes;
  bytes.reserve(codePoints + 1);
  for (std::size_t i = 0; i < utf8.size();) {
    bytes.push_back(i);
    auto c = static_cast<unsigned char>(utf8[i]);
    // The lead byte's top bits give the length: 110 is two bytes, 1110 three, 11110 four, anything
    // else one. A two-byte and then a three-byte character give offsets 0 and 2, with 5 as the
    // end.
    i += c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  }
  // Forces the decoder's count, so the table has codePoints + 1 entries and can be indexed by code
  // point even if malformed text was split differently here.
  bytes.resize(codePoints);
  bytes.push_back(utf8.size());
  return bytes;
}

// The lines of the text: at each newline and, when wrapping, at the last space that keeps a line
// within `width` (a word longer than the line stays whole).
std::vector<Line> breakLines(const Font& font, const std::vector<std::uint32_t>& cps, float size, float width,
                             bool wrap) {
  std::vector<Line> lines;
  auto widthOf = [&](std::size_t b, std::size_t e) {
    float w = 0;
    for (std::size_t i = b; i < e; ++i) {
      if (i > b) w += font.kerning(cps[i - 1], cps[i], size);
      w += font.advance(cps[i], size);
    }
    return w;
  };
  std::size_t start = 0;
  // `<=` rather than `<`, so empty text gives one empty line and a final newline gives an empty
  // line after it.
  while (start <= cps.size()) {
    std::size_t end = start;
    std::size_t lastSpace = std::string::npos;
    float w = 0;
    while (end < cps.size() && cps[end] != '\n') {
      float add = font.advance(cps[end], size) + (end > start ? font.kerning(cps[end - 1], cps[end], size) : 0);
      // `end > start` puts at least one character on a line, so the loop advances however narrow
      // the box. Spaces may hang over the edge, and 0.01 absorbs rounding.
      if (wrap && w + add > width + 0.01f && end > start && cps[end] != ' ') {
        // Goes back to the last space if the line has one; otherwise the line ends just before the
        // character that did not fit.
        if (lastSpace != std::string::npos) end = lastSpace;
        break;
      }
      if (cps[end] == ' ') lastSpace = end;
      w += add;
      ++end;
    }
    std::size_t next = end;
    // The newline or space at the break belongs to neither line. With 10-unit characters and a
    // width of 35, "aa bb" gives ranges 0-2 and 3-5.
    if (end < cps.size() && (cps[end] == '\n' || cps[end] == ' ')) next = end + 1;
    // A wrapped line does not carry its trailing spaces into the width.
    std::size_t trimmed = end;
    while (trimmed > start && cps[trimmed - 1] == ' ' && end < cps.size() && cps[end] != '\n') --trimmed;
    lines.push_back({start, end, widthOf(start, trimmed)});
    // `start <= cps.size()` still holds at the end of the text, so without this exit empty lines
    // would be added forever.
    if (end >= cps.size()) break;
    start = next;
  }
  return lines;
}

}  // namespace

TextLayout layoutText(const Font& font, std::string_view utf8, float size, const Rect& box, TextAlign align, bool wrap,
                      float minSize) {
  if (minSize > 0) {
    size = bestFitSize(font, utf8, size, minSize, box.w);
    // Wrapping stays on only if the text is still too wide at the fitted size.
    wrap = wrap && font.measure(utf8, size) > box.w;
  }
  TextLayout out;
  out.size = size;
  std::vector<std::uint32_t> cps = decodeUtf8(utf8);
  const std::vector<std::size_t> bytes = codePointOffsets(utf8, cps.size());
  const std::vector<Line> lines = breakLines(font, cps, size, box.w, wrap);

  out.lineHeight = font.lineHeight(size);
  float blockH = out.lineHeight * float(lines.size());
  float top = box.y + box.h * 0.5f + blockH * 0.5f;
  // Centre the ink of a single line on the box's middle, not the line box (which sits high).
  float inkShift = (out.lineHeight - (font.ascent(size) - font.descent(size))) * 0.5f;
  // y is up, so the baseline lies below the top. In a box of height 100 at y 0, a line height of
  // 47, ascent 30 and descent -10 give top 73.5, shift 3.5 and baseline 40: the ink spans 30 to
  // 70, centred on 50.
  out.firstBaseline = top - inkShift - font.ascent(size);
  float k = size / Font::kBakeSize;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& ln = lines[li];
    // `x` starts as the line's left edge and then serves as the pen. A centred line wider than the
    // box overhangs both sides equally.
    float x = align == TextAlign::Left    ? box.x
              : align == TextAlign::Right ? box.x + box.w - ln.width
                                          : box.x + (box.w - ln.width) * 0.5f;
    out.lineWidths.push_back(ln.width);
    out.lineLeft.push_back(x);
    out.lineStart.push_back(bytes[ln.begin]);
    float baseline = out.firstBaseline - out.lineHeight * float(li);
    for (std::size_t i = ln.begin; i < ln.end; ++i) {
      if (i > ln.begin) x += font.kerning(cps[i - 1], cps[i], size);
      const Font::Glyph* g = font.glyph(cps[i]);
      // Glyphs without a region give no quad, but the pen still moves past them below.
      if (g && g->region.w > 0) {
        PlacedGlyph pg;
        // The offset marks the bitmap's top while a Rect starts at its bottom, hence minus the
        // height: offset 30 and height 35 put the bottom 5 bake pixels below the baseline.
        pg.quad = {x + g->offset.x * k, baseline + (g->offset.y - float(g->region.h)) * k, float(g->region.w) * k,
                   float(g->region.h) * k};
        pg.uvMin = g->region.uvMin;
        pg.uvMax = g->region.uvMax;
        out.glyphs.push_back(pg);
      }
      x += font.advance(cps[i], size);
    }
  }
  return out;
}

}  // namespace engine
