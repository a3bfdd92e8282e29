// The baked glyphs kept between runs: a second start reads them instead of
// baking and gets the same atlas; a changed font file, a changed glyph list or
// a damaged cache file is noticed and baked again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/ui/Font.h"
#include "engine/ui/UiPainter.h"
#include "tests/support/Harness.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct Loaded {
  bool ok, fromCache;
  std::vector<std::uint8_t> pixels;
  float advanceOfW;
};

Loaded loadFont(const fs::path& ttf, const fs::path& cache, std::vector<std::uint32_t> set = {}) {
  UiAtlas atlas;
  Font font;
  Font::BakeOptions o;
  o.cacheDir = cache;
  o.codepoints = std::move(set);
  bool ok = font.load(ttf.string(), atlas, o);
  return {ok, font.fromCache(), atlas.pixels(), font.advance('W', 40)};
}

class GlyphCache : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(UiPainter::kRegularFont) || !fs::exists(UiPainter::kBoldFont)) GTEST_SKIP() << "no DejaVu fonts";
    fs::copy_file(UiPainter::kRegularFont, face());
  }
  fs::path face() const { return dir.path() / "Face.ttf"; }
  fs::path cache() const { return dir.path() / "cache"; }
  testkit::TempDir dir;
  testkit::LogCapture log;
};

TEST_F(GlyphCache, ASecondLoadReadsTheCacheAndGivesTheSameAtlas) {
  Loaded first = loadFont(face(), cache());
  ASSERT_TRUE(first.ok);
  EXPECT_FALSE(first.fromCache);
  EXPECT_TRUE(fs::exists(cache() / "Face.glyphs"));
  Loaded second = loadFont(face(), cache());
  EXPECT_TRUE(second.fromCache);
  EXPECT_EQ(second.pixels, first.pixels);
  EXPECT_EQ(second.advanceOfW, first.advanceOfW);
  // And the same as a plain bake with no cache at all.
  EXPECT_EQ(loadFont(face(), {}).pixels, first.pixels);
}

TEST_F(GlyphCache, IsBakedAgainWhenTheFontTheGlyphListOrTheFileChanges) {
  ASSERT_FALSE(loadFont(face(), cache()).fromCache);

  // Another font under the same name.
  fs::copy_file(UiPainter::kBoldFont, face(), fs::copy_options::overwrite_existing);
  Loaded bold = loadFont(face(), cache());
  EXPECT_FALSE(bold.fromCache);
  Loaded boldDirect = loadFont(UiPainter::kBoldFont, {});
  EXPECT_EQ(bold.pixels, boldDirect.pixels);
  EXPECT_EQ(bold.advanceOfW, boldDirect.advanceOfW);
  EXPECT_TRUE(loadFont(face(), cache()).fromCache);

  // Another glyph list.
  std::vector<std::uint32_t> digits{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  Loaded few = loadFont(face(), cache(), digits);
  EXPECT_FALSE(few.fromCache);
  EXPECT_NE(few.pixels, bold.pixels);
  EXPECT_TRUE(loadFont(face(), cache(), digits).fromCache);

  // A damaged file: cut short, then garbage.
  for (std::size_t keep : {std::size_t(100), std::size_t(3)}) {
    fs::resize_file(cache() / "Face.glyphs", keep);
    Loaded again = loadFont(face(), cache(), digits);
    EXPECT_FALSE(again.fromCache);
    EXPECT_EQ(again.pixels, few.pixels);
  }
}

TEST_F(GlyphCache, AnUnwritableCacheFolderStillDrawsText) {
  std::ofstream(dir.path() / "file") << "not a folder";
  Loaded l = loadFont(face(), dir.path() / "file" / "cache");
  EXPECT_TRUE(l.ok);
  EXPECT_FALSE(l.fromCache);
  EXPECT_EQ(l.pixels, loadFont(face(), {}).pixels);
}

}  // namespace
}  // namespace engine
