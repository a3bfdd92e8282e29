// What the desktop sees of the game agrees with itself: the icon set is the sizes its
// names say, and the desktop entry and the AppStream metadata name the same program,
// icon and id (a mismatch shows as a blank menu entry or a missing store page).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <stb_image.h>

namespace {

namespace fs = std::filesystem;
const fs::path kSource(STUNTLINE_SOURCE_DIR);

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Packaging, EveryIconIsTheSizeItsNameSaysAndAScalableOneIsThere) {
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const fs::path png = kSource / "assets/icons" / ("stuntline-" + std::to_string(size) + ".png");
    int w = 0, h = 0, n = 0;
    ASSERT_TRUE(stbi_info(png.c_str(), &w, &h, &n)) << png;
    EXPECT_EQ(w, size) << png;
    EXPECT_EQ(h, size) << png;
    EXPECT_EQ(n, 4) << png << ": an icon needs its transparent corners";
  }
  EXPECT_NE(slurp(kSource / "assets/icons/stuntline.svg").find("<svg"), std::string::npos);
}

TEST(Packaging, TheDesktopEntryAndTheMetadataNameTheSameProgram) {
  const std::string id = "org.stuntline.Stuntline";
  const std::string desktop = slurp(kSource / "dist" / (id + ".desktop"));
  const std::string meta = slurp(kSource / "dist" / (id + ".metainfo.xml"));
  ASSERT_FALSE(desktop.empty());
  ASSERT_FALSE(meta.empty());
  const auto key = [&](const char* k) {
    std::smatch m;
    const std::regex re(std::string("\n") + k + "=([^\n]*)");
    return std::regex_search(desktop, m, re) ? m[1].str() : std::string();
  };
  EXPECT_EQ(key("Exec"), "stuntline");
  EXPECT_EQ(key("Icon"), "stuntline");
  EXPECT_NE(meta.find("<id>" + id + "</id>"), std::string::npos);
  EXPECT_NE(meta.find("<launchable type=\"desktop-id\">" + id + ".desktop</launchable>"), std::string::npos);
  EXPECT_NE(meta.find("<binary>stuntline</binary>"), std::string::npos);
  EXPECT_NE(meta.find("<release version=\"" STUNTLINE_VERSION "\""), std::string::npos)
      << "the metadata lists this release";
  EXPECT_NE(slurp(kSource / "CHANGELOG.md").find("## " STUNTLINE_VERSION), std::string::npos)
      << "the changelog has this release";
}

}  // namespace
