// The engine is a platform layer: it must not know the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

TEST(Layering, EngineNeverIncludesGameHeaders) {
  namespace fs = std::filesystem;
  std::regex include(R"(^\s*#\s*include\s*[<"]game/)");
  std::vector<std::string> offenders;
  for (auto& e : fs::recursive_directory_iterator(fs::path(STUNTLINE_SOURCE_DIR) / "engine")) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path());
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      ++n;
      if (std::regex_search(line, include)) offenders.push_back(e.path().string() + ":" + std::to_string(n));
    }
  }
  EXPECT_TRUE(offenders.empty()) << "engine/ includes game/ headers at:\n"
                                 << [&] {
                                      std::string s;
                                      for (auto& o : offenders) s += "  " + o + "\n";
                                      return s;
                                    }();
}
