#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include "engine/core/Log.h"

namespace engine {

struct Font::Impl {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float scale = 1;
};

Font::Font() = default;
Font::~Font() { delete impl_; }

std::vector<std::uint32_t> decodeUtf8(std::string_view s) {
  std::vector<std::uint32_t> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + std::size_t(extra) >= s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    std::uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + std::size_t(k)]) & 0x3F);
    out.push_back(cp);
    i += std::size_t(extra) + 1;
  }
  return out;
}

bool Font::load(const std::string& path, UiAtlas& atlas) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    logError("font: cannot open \"", path, "\"; text will not be drawn (install fonts-dejavu-core)");
    return false;
  }
  auto impl = new Impl;
  impl->data.assign(std::istreambuf_iterator<char>(in), {});
  if (!stbtt_InitFont(&impl->info, impl->data.data(), stbtt_GetFontOffsetForIndex(impl->data.data(), 0))) {
    logError("font: \"", path, "\" is not a TrueType font; text will not be drawn");
    delete impl;
    return false;
  }
  delete impl_;
  impl_ = impl;
  impl_->scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, kBakeSize);
  int asc, desc, gap;
  stbtt_GetFontVMetrics(&impl_->info, &asc, &desc, &gap);
  ascent_ = float(asc) * impl_->scale;
  descent_ = float(desc) * impl_->scale;
  lineHeight_ = float(asc - desc + gap) * impl_->scale;

  std::vector<std::uint32_t> set;
  for (std::uint32_t c = 32; c < 127; ++c) set.push_back(c);
  for (std::uint32_t c = 160; c < 384; ++c) set.push_back(c);  // Latin-1 and Latin Extended-A
  for (std::uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2190u,
                          0x2191u, 0x2192u, 0x2193u, 0x2605u, 0x2606u, 0x2713u, 0x2715u, 0x221Eu, 0xFFFDu})
    set.push_back(c);
  constexpr int kPadding = 5;
  bool full = false;
  for (std::uint32_t cp : set) {
    int gi = stbtt_FindGlyphIndex(&impl_->info, int(cp));
    if (gi == 0 && cp != 0xFFFD) continue;
    Glyph g;
    g.index = gi;
    int adv, lsb;
    stbtt_GetGlyphHMetrics(&impl_->info, gi, &adv, &lsb);
    g.advance = float(adv) * impl_->scale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&impl_->info, impl_->scale, gi, kPadding, 180, UiAtlas::kSdfPixelScale, &w,
                                           &h, &xoff, &yoff);
    if (sdf && !full) {
      if (atlas.allocate(w, h, g.region)) {
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            std::uint8_t* px = atlas.pixel(g.region.x + x, g.region.y + y);
            px[0] = px[1] = px[2] = 255;
            px[3] = sdf[y * w + x];
          }
        g.offset = {float(xoff), float(-yoff)};
      } else {
        full = true;
        logError("font: the UI atlas is full; some glyphs of \"", path, "\" are missing");
      }
    }
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
    glyphs_[cp] = g;
  }
  atlas.touch();
  loaded_ = true;
  return true;
}

const Font::Glyph* Font::glyph(std::uint32_t cp) const {
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return &it->second;
  it = glyphs_.find(0xFFFD);
  return it != glyphs_.end() ? &it->second : nullptr;
}

float Font::advance(std::uint32_t cp, float size) const {
  const Glyph* g = glyph(cp);
  float bake = g ? g->advance : kBakeSize * 0.55f;  // no font: a plausible width keeps layouts sane
  return bake * size / kBakeSize;
}

float Font::kerning(std::uint32_t a, std::uint32_t b, float size) const {
  if (!impl_) return 0;
  const Glyph* ga = glyph(a);
  const Glyph* gb = glyph(b);
  if (!ga || !gb) return 0;
  return float(stbtt_GetGlyphKernAdvance(&impl_->info, ga->index, gb->index)) * impl_->scale * size / kBakeSize;
}

float Font::measure(std::string_view utf8, float size) const {
  float best = 0, line = 0;
  std::uint32_t prev = 0;
  for (std::uint32_t cp : decodeUtf8(utf8)) {
    if (cp == '\n') {
      best = std::max(best, line);
      line = 0;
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
  minSize = std::min(minSize, size);
  float w = font.measure(utf8, size);
  if (w <= width || w <= 0) return size;
  // Advances and kerning scale with the size, so the width does too; the
  // margin keeps rounding from tipping the fitted line over the edge.
  float fit = size * width / w * 0.999f;
  return std::max(fit, minSize);
}

TextLayout layoutText(const Font& font, std::string_view utf8, float size, const Rect& box, TextAlign align,
                      bool wrap, float minSize) {
  if (minSize > 0) {
    size = bestFitSize(font, utf8, size, minSize, box.w);
    wrap = wrap && font.measure(utf8, size) > box.w;
  }
  TextLayout out;
  out.size = size;
  std::vector<std::uint32_t> cps = decodeUtf8(utf8);
  // Byte offset of every code point, so callers (the caret) can map back.
  std::vector<std::size_t> bytes;
  bytes.reserve(cps.size() + 1);
  for (std::size_t i = 0; i < utf8.size();) {
    bytes.push_back(i);
    auto c = static_cast<unsigned char>(utf8[i]);
    i += c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  }
  bytes.resize(cps.size());
  bytes.push_back(utf8.size());

  struct Line {
    std::size_t begin, end;  // code point range
    float width;
  };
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
  while (start <= cps.size()) {
    std::size_t end = start;
    std::size_t lastSpace = std::string::npos;
    float w = 0;
    while (end < cps.size() && cps[end] != '\n') {
      float add = font.advance(cps[end], size) + (end > start ? font.kerning(cps[end - 1], cps[end], size) : 0);
      if (wrap && w + add > box.w + 0.01f && end > start && cps[end] != ' ') {
        if (lastSpace != std::string::npos) end = lastSpace;
        break;
      }
      if (cps[end] == ' ') lastSpace = end;
      w += add;
      ++end;
    }
    std::size_t next = end;
    if (end < cps.size() && (cps[end] == '\n' || cps[end] == ' ')) next = end + 1;
    // A wrapped line does not carry its trailing spaces into the width.
    std::size_t trimmed = end;
    while (trimmed > start && cps[trimmed - 1] == ' ' && end < cps.size() && cps[end] != '\n') --trimmed;
    lines.push_back({start, end, widthOf(start, trimmed)});
    if (end >= cps.size()) break;
    start = next;
  }

  out.lineHeight = font.lineHeight(size);
  float blockH = out.lineHeight * float(lines.size());
  float top = box.y + box.h * 0.5f + blockH * 0.5f;
  // Centre the ink of a single line on the box's middle, not the line box (which sits high).
  float inkShift = (out.lineHeight - (font.ascent(size) - font.descent(size))) * 0.5f;
  out.firstBaseline = top - inkShift - font.ascent(size);
  float k = size / Font::kBakeSize;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& ln = lines[li];
    float x = align == TextAlign::Left ? box.x
              : align == TextAlign::Right ? box.x + box.w - ln.width
                                          : box.x + (box.w - ln.width) * 0.5f;
    out.lineWidths.push_back(ln.width);
    out.lineLeft.push_back(x);
    out.lineStart.push_back(bytes[ln.begin]);
    float baseline = out.firstBaseline - out.lineHeight * float(li);
    for (std::size_t i = ln.begin; i < ln.end; ++i) {
      if (i > ln.begin) x += font.kerning(cps[i - 1], cps[i], size);
      const Font::Glyph* g = font.glyph(cps[i]);
      if (g && g->region.w > 0) {
        PlacedGlyph pg;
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
