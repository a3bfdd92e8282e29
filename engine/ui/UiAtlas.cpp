/*
 * Packs regions left to right on shelves; one too wide for the rest of a row opens a new shelf
 * below the current one's tallest region.
 */
#include "engine/ui/UiAtlas.h"

#include <algorithm>

namespace engine {

UiAtlas::UiAtlas() : pixels_(std::size_t(kWidth * kHeight * kChannels), 0) {
  AtlasRegion white;
  // The first region lands at 0,0, where the loop below and whiteUv() expect it.
  allocate(4, 4, white);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < kChannels; ++c) pixel(x, y)[c] = 255;
}

void UiAtlas::releasePixels() {
  if (pixels_.empty()) return;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<std::uint8_t>().swap(pixels_);
  // The next region starts a shelf of its own, so no row is shared with what only the GPU holds.
  if (shelfH_ > 0) shelfY_ += shelfH_ + kPad;
  shelfX_ = 0;
  shelfH_ = 0;
  releasedRows_ = std::min(shelfY_, kHeight);
}

bool UiAtlas::allocate(int w, int h, AtlasRegion& out) {
  if (shelfX_ + w + kPad > kWidth) {
    shelfY_ += shelfH_ + kPad;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (w > kWidth || shelfY_ + h > kHeight) return false;
  if (pixels_.empty()) pixels_.assign(std::size_t(kWidth * kHeight * kChannels), 0);
  out.x = shelfX_;
  out.y = shelfY_;
  out.w = w;
  out.h = h;
  out.uvMin = {float(out.x) / kWidth, float(out.y) / kHeight};
  out.uvMax = {float(out.x + w) / kWidth, float(out.y + h) / kHeight};
  shelfX_ += w + kPad;
  if (h > shelfH_) shelfH_ = h;
  ++version_;
  return true;
}

}  // namespace engine
