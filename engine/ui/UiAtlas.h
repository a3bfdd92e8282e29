// One image holding everything the UI draws: a white block for flat fills, the
// font glyphs and the code-drawn sprites, packed on shelves. Built once on the
// CPU (tests use it without a GPU); the renderer uploads it. Two bytes a pixel:
// a grey tone that multiplies the widget's colour, and alpha, where glyphs and
// sprites keep a distance field (edge at kSdfEdge). The GPU reads it as
// (tone, tone, tone, alpha): nothing the UI draws is coloured in the atlas.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct AtlasRegion {
  glm::vec2 uvMin{0}, uvMax{0};
  int x = 0, y = 0, w = 0, h = 0;
};

class UiAtlas {
 public:
  static constexpr int kWidth = 2048;
  static constexpr int kHeight = 1024;
  static constexpr float kSdfEdge = 180.0f / 255.0f;
  static constexpr float kSdfPixelScale = 36.0f;  // byte steps per pixel of distance
  static constexpr int kChannels = 2;             // tone, alpha

  UiAtlas();
  // False when full (logged by the caller); the region is left empty then.
  bool allocate(int w, int h, AtlasRegion& out);
  // The pixel's tone and alpha (of a region allocated since the last release).
  std::uint8_t* pixel(int x, int y) { return &pixels_[std::size_t((y * kWidth + x) * kChannels)]; }
  // The whole image, rows from the top; empty while released and nothing was added since.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  glm::vec2 whiteUv() const { return {1.5f / kWidth, 1.5f / kHeight}; }
  // Rows from the top that hold anything: the rest of the image is still empty.
  int usedRows() const { return shelfY_ + shelfH_; }
  // Once the GPU has its copy, the CPU's can go (4 MB): the rows above keptRows() then live on
  // the GPU only, and what is added later goes below them, in a buffer made again for it.
  void releasePixels();
  int keptRows() const { return releasedRows_; }
  // Bumped on every change, so the GPU copy knows when to re-upload.
  std::uint32_t version() const { return version_; }
  void touch() { ++version_; }

 private:
  static constexpr int kPad = 2;  // keeps bilinear taps from reaching a neighbour
  std::vector<std::uint8_t> pixels_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  int releasedRows_ = 0;
  std::uint32_t version_ = 1;
};

}  // namespace engine
