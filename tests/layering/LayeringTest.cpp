// The layers, checked on the sources: the engine must not know the game, the
// game must not reach past the engine to the libraries it wraps, the object
// model knows no other engine folder, and the game's folders include each
// other one way only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>

namespace {
namespace fs = std::filesystem;

struct Include {
  std::string file;  // relative to the source tree
  int line;
  std::string target;  // what the #include names
};

std::vector<Include> includesUnder(const std::string& folder) {
  static const std::regex include(R"re(^\s*#\s*include\s*[<"]([^>"]+)[>"])re");
  std::vector<Include> out;
  const fs::path root(STUNTLINE_SOURCE_DIR);
  for (auto& e : fs::recursive_directory_iterator(root / folder)) {
    if (!e.is_regular_file()) continue;
    const auto ext = e.path().extension();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(e.path());
    std::string line;
    std::smatch m;
    for (int n = 1; std::getline(in, line); ++n)
      if (std::regex_search(line, m, include)) out.push_back({fs::relative(e.path(), root).string(), n, m[1].str()});
  }
  return out;
}

std::string listed(const std::vector<Include>& v) {
  std::string s;
  for (auto& i : v) s += "  " + i.file + ":" + std::to_string(i.line) + "  " + i.target + "\n";
  return s;
}

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

// The second part of "game/menus/x.h" is "menus".
std::string folderOf(const std::string& path) {
  auto a = path.find('/');
  auto b = path.find('/', a + 1);
  return a == std::string::npos || b == std::string::npos ? "" : path.substr(a + 1, b - a - 1);
}
}  // namespace

TEST(Layering, EngineNeverIncludesGameHeaders) {
  std::vector<Include> bad;
  for (auto& i : includesUnder("engine"))
    if (startsWith(i.target, "game/")) bad.push_back(i);
  EXPECT_TRUE(bad.empty()) << "engine/ includes game/ headers at:\n" << listed(bad);
}

TEST(Layering, GameUsesEngineTypesNotTheLibrariesBehindThem) {
  // SDL, SQLite, Bullet, the GL loader and stb are the engine's own business.
  static const std::regex wrapped(R"(^(SDL|sqlite3|bt[A-Z]|Bullet|LinearMath/|epoxy/|GL/|GLES|stb_|stb/))");
  std::vector<Include> bad;
  for (auto& i : includesUnder("game"))
    if (std::regex_search(i.target, wrapped)) bad.push_back(i);
  EXPECT_TRUE(bad.empty()) << "game/ includes a library the engine wraps at:\n" << listed(bad);
}

TEST(Layering, TheObjectModelKnowsNoOtherEngineFolder) {
  std::vector<Include> bad;
  for (auto& i : includesUnder("engine/core"))
    if (startsWith(i.target, "engine/") && !startsWith(i.target, "engine/core/")) bad.push_back(i);
  EXPECT_TRUE(bad.empty()) << "engine/core includes other engine folders at:\n" << listed(bad);
}

TEST(Layering, GameFoldersIncludeEachOtherOneWayOnly) {
  std::map<std::string, std::set<std::string>> uses;
  std::map<std::pair<std::string, std::string>, Include> example;
  for (auto& i : includesUnder("game")) {
    if (!startsWith(i.target, "game/")) continue;
    std::string from = folderOf(i.file), to = folderOf(i.target);
    if (from.empty() || to.empty() || from == to) continue;
    uses[from].insert(to);
    example.emplace(std::make_pair(from, to), i);
  }
  EXPECT_TRUE(uses["state"].empty()) << "game/state is the lowest folder; it includes " << *uses["state"].begin();
  // A cycle is a path back to where it started; report each as the includes that close it.
  std::vector<std::string> cycles;
  std::function<void(const std::string&, std::vector<std::string>&)> walk = [&](const std::string& at,
                                                                                std::vector<std::string>& path) {
    for (const std::string& next : uses[at]) {
      auto seen = std::find(path.begin(), path.end(), next);
      if (seen != path.end()) {
        // Each circle once: from its alphabetically first folder.
        if (seen == path.begin() && *std::min_element(path.begin(), path.end()) == path.front()) {
          std::string c;
          for (auto it = seen; it != path.end(); ++it) c += *it + " -> ";
          const Include& e = example.at({at, next});
          cycles.push_back(c + next + "  (" + e.file + ":" + std::to_string(e.line) + ")");
        }
        continue;
      }
      path.push_back(next);
      walk(next, path);
      path.pop_back();
    }
  };
  for (auto& [folder, _] : uses) {
    std::vector<std::string> path{folder};
    walk(folder, path);
  }
  std::string all;
  for (auto& c : cycles) all += "  " + c + "\n";
  EXPECT_TRUE(cycles.empty()) << "game folders include each other in a circle:\n" << all;
}
