// The baked glyphs kept between runs: a second start reads them instead of
// baking and gets the same atlas; a changed font file, a changed glyph list or
// a damaged cache file is noticed and baked again. The glyphs the build bakes for
// the shipped faces give the very atlas a bake at run time gives.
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
  bool fromBaked = false;
  float lineHeight = 0, kerningAV = 0;
};

Loaded loadFont(const fs::path& ttf, const fs::path& cache, std::vector<std::uint32_t> set = {},
                std::vector<fs::path> baked = {}) {
  UiAtlas atlas;
  Font font;
  Font::BakeOptions o;
  o.cacheDir = cache;
  o.codepoints = std::move(set);
  o.bakedDirs = std::move(baked);
  bool ok = font.load(ttf.string(), atlas, o);
  return {ok,
          font.fromCache(),
          atlas.pixels(),
          font.advance('W', 40),
          font.fromBaked(),
          font.lineHeight(40),
          font.kerning('A', 'V', 40)};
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

// Both shipped faces, as the build baked them, against a bake of the same face and glyph list now.
TEST(BakedGlyphs, TheBuildsGlyphsAreTheAtlasARuntimeBakeGives) {
  const fs::path fonts = fs::path(STUNTLINE_SOURCE_DIR) / "assets" / "fonts";
  for (const char* face : {UiFonts::kRegularName, UiFonts::kBoldName}) {
    SCOPED_TRACE(face);
    Loaded baked = loadFont(fonts / face, {}, {}, {STUNTLINE_BAKED_GLYPHS});
    Loaded now = loadFont(fonts / face, {});
    ASSERT_TRUE(baked.ok);
    EXPECT_TRUE(baked.fromBaked);
    EXPECT_FALSE(now.fromBaked);
    EXPECT_EQ(baked.pixels, now.pixels);
    EXPECT_EQ(baked.advanceOfW, now.advanceOfW);
    EXPECT_EQ(baked.lineHeight, now.lineHeight);
    EXPECT_EQ(baked.kerningAV, now.kerningAV);
  }
}

TEST_F(GlyphCache, BakedGlyphsServeOnlyTheirOwnFaceAndGlyphListAndAreNeverWritten) {
  const fs::path baked = dir.path() / "baked";
  ASSERT_TRUE(Font::bakeInto(face().string(), baked));
  const auto stamp = fs::last_write_time(baked / "Face.glyphs");
  // The same face and list: read from the baked folder, no cache written.
  Loaded same = loadFont(face(), cache(), {}, {baked});
  EXPECT_TRUE(same.fromBaked);
  EXPECT_FALSE(fs::exists(cache() / "Face.glyphs"));
  EXPECT_EQ(same.pixels, loadFont(face(), {}).pixels);
  // Another face under the same name, or another glyph list: baked at run time into the cache, and the
  // baked folder stays as the build left it.
  fs::copy_file(UiPainter::kBoldFont, face(), fs::copy_options::overwrite_existing);
  Loaded other = loadFont(face(), cache(), {}, {baked});
  EXPECT_FALSE(other.fromBaked);
  EXPECT_EQ(other.pixels, loadFont(UiPainter::kBoldFont, {}).pixels);
  EXPECT_FALSE(loadFont(face(), {}, {'0', '1'}, {baked}).fromBaked);
  EXPECT_EQ(fs::last_write_time(baked / "Face.glyphs"), stamp);
  EXPECT_TRUE(fs::exists(cache() / "Face.glyphs"));
  // A baked folder that is not there is passed over quietly.
  EXPECT_TRUE(loadFont(face(), {}, {}, {dir.path() / "none"}).ok);
}

}  // namespace
}  // namespace engine
