// Once the GPU holds the atlas the CPU copy is let go; a region added after that
// goes below everything the GPU already has, so uploading the new rows can never
// blank a glyph that only the GPU still holds.
#include <gtest/gtest.h>

#include "engine/ui/UiAtlas.h"

namespace engine {
namespace {

TEST(UiAtlas, RegionsAddedAfterReleaseGoBelowWhatTheGpuHolds) {
  UiAtlas atlas;
  AtlasRegion a, b;
  ASSERT_TRUE(atlas.allocate(100, 40, a));
  ASSERT_TRUE(atlas.allocate(50, 60, b));  // same shelf, taller
  atlas.pixel(b.x, b.y)[1] = 200;
  const int used = atlas.usedRows();
  EXPECT_EQ(used, 60);

  atlas.releasePixels();
  EXPECT_TRUE(atlas.pixels().empty());
  EXPECT_GE(atlas.keptRows(), used) << "every row with content is kept on the GPU only";
  atlas.releasePixels();  // twice is harmless
  EXPECT_TRUE(atlas.pixels().empty());

  AtlasRegion c;
  std::uint32_t before = atlas.version();
  ASSERT_TRUE(atlas.allocate(30, 30, c));
  EXPECT_GT(atlas.version(), before);
  EXPECT_GE(c.y, atlas.keptRows()) << "not on the shelf the GPU already has";
  EXPECT_EQ(c.x, 0);
  ASSERT_EQ(atlas.pixels().size(), std::size_t(UiAtlas::kWidth * UiAtlas::kHeight * UiAtlas::kChannels));
  atlas.pixel(c.x, c.y)[1] = 99;
  EXPECT_EQ(atlas.pixels()[std::size_t((c.y * UiAtlas::kWidth + c.x) * UiAtlas::kChannels + 1)], 99);
  // The rows the GPU holds are not in the new buffer: an upload starts at keptRows().
  EXPECT_EQ(atlas.pixels()[std::size_t((b.y * UiAtlas::kWidth + b.x) * UiAtlas::kChannels + 1)], 0);
  EXPECT_GE(atlas.usedRows(), c.y + 30);
}

}  // namespace
}  // namespace engine
