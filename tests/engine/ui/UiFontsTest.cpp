// The UI's faces come from the folder it is handed (the game's asset folder),
// and a face missing there falls back to the system's copy with a warning.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ui/UiPainter.h"
#include "tests/support/Harness.h"
#include "tests/support/LogWatch.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

float widthOfM(const Font& f) { return f.advance('m', 40); }

TEST(UiFonts, TheGameShipsBothFacesInItsAssetFolder) {
  const fs::path shipped = fs::path(STUNTLINE_SOURCE_DIR) / "assets/fonts";
  const UiFonts fonts = UiFonts::in(shipped);
  EXPECT_TRUE(fs::is_regular_file(fonts.regular));
  EXPECT_TRUE(fs::is_regular_file(fonts.bold));
  EXPECT_TRUE(fs::is_regular_file(shipped / "LICENSE")) << "a shipped font carries its licence beside it";
  testkit::LogCapture log;
  UiPainter painter({}, fonts);
  ASSERT_NE(painter.font(false).glyph('A'), nullptr);
  ASSERT_NE(painter.font(true).glyph(0x20AC), nullptr);  // the euro sign of the glyph set
  EXPECT_GT(widthOfM(painter.font(true)), widthOfM(painter.font(false)));
  EXPECT_FALSE(log.contains("font:")) << "no fallback, no warning";
}

TEST(UiFonts, FacesAreReadFromTheFolderGivenAndFallBackOneByOne) {
  if (!fs::exists(UiPainter::kRegularFont) || !fs::exists(UiPainter::kBoldFont)) GTEST_SKIP() << "no DejaVu fonts";
  testkit::TempDir dir;
  // The bold face under the regular name: a painter that reads the folder draws regular text bold.
  fs::copy_file(fs::path(STUNTLINE_SOURCE_DIR) / "assets/fonts" / UiFonts::kBoldName,
                dir.path() / UiFonts::kRegularName);
  testkit::LogCapture log;
  UiPainter fromFolder({}, UiFonts::in(dir.path()));
  UiPainter system;
  EXPECT_FLOAT_EQ(widthOfM(fromFolder.font(false)), widthOfM(system.font(true)));
  // The bold one is missing from the folder: the system's, named in a warning.
  EXPECT_FLOAT_EQ(widthOfM(fromFolder.font(true)), widthOfM(system.font(true)));
  EXPECT_TRUE(log.contains(UiFonts::kBoldName));
  EXPECT_TRUE(log.contains("is missing"));
}

}  // namespace
}  // namespace engine
