// The layers, checked on the sources: the engine must not know the game, the
// game must not reach past the engine to the libraries it wraps (directly or
// through any chain of includes), the engine's folders include each other in
// the one order engine/LAYERS.md writes down, app/ and bench/ sit on top, and
// the game's folders include each other one way only. Every rule also runs on
// a small fixture tree with one include planted, to show that it can fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include <unistd.h>

namespace {
namespace fs = std::filesystem;

struct Include {
  std::string file;  // relative to the source tree
  int line;
  std::string target;  // what the #include names
};

using Findings = std::vector<std::string>;

std::string where(const Include& i) { return i.file + ":" + std::to_string(i.line) + "  " + i.target; }

std::vector<Include> includesOf(const fs::path& root, const fs::path& file) {
  static const std::regex include(R"re(^\s*#\s*include\s*[<"]([^>"]+)[>"])re");
  std::vector<Include> out;
  std::ifstream in(file);
  std::string line;
  std::smatch m;
  for (int n = 1; std::getline(in, line); ++n)
    if (std::regex_search(line, m, include)) out.push_back({fs::relative(file, root).string(), n, m[1].str()});
  return out;
}

std::vector<fs::path> sourcesUnder(const fs::path& root, const std::string& folder) {
  std::vector<fs::path> out;
  if (!fs::is_directory(root / folder)) return out;
  for (auto& e : fs::recursive_directory_iterator(root / folder)) {
    const auto ext = e.path().extension();
    if (e.is_regular_file() && (ext == ".h" || ext == ".cpp")) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<Include> includesUnder(const fs::path& root, const std::string& folder) {
  std::vector<Include> out;
  for (auto& f : sourcesUnder(root, folder))
    for (auto& i : includesOf(root, f)) out.push_back(i);
  return out;
}

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

// SDL, SQLite, Bullet, the GL loader and stb are the engine's own business.
bool isWrappedLibrary(const std::string& target) {
  static const std::regex wrapped(R"(^(SDL|sqlite3|bt[A-Z]|Bullet|LinearMath/|epoxy/|GL/|GLES|stb_|stb/))");
  return std::regex_search(target, wrapped);
}

bool isPrivateHeader(const std::string& path) {
  return startsWith(path, "engine/") && path.find("/private/") != std::string::npos;
}

// The second part of "game/menus/x.h" is "menus".
std::string folderOf(const std::string& path) {
  auto a = path.find('/');
  auto b = path.find('/', a + 1);
  return a == std::string::npos || b == std::string::npos ? "" : path.substr(a + 1, b - a - 1);
}

// The numbered list of engine/LAYERS.md: "2. `world`: ..." puts world on layer 2.
std::map<std::string, int> layerOrder(const fs::path& root) {
  static const std::regex item(R"(^(\d+)\.\s+(.*)$)");
  static const std::regex name("`([a-z]+)`");
  std::map<std::string, int> rank;
  std::ifstream in(root / "engine/LAYERS.md");
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (!std::regex_match(line, m, item)) continue;
    const int layer = std::stoi(m[1].str());
    const std::string names = m[2].str().substr(0, m[2].str().find(':'));
    for (std::sregex_iterator it(names.begin(), names.end(), name), end; it != end; ++it) rank[(*it)[1].str()] = layer;
  }
  return rank;
}

// Follows the tree's own includes from `start`; reports each chain that ends in a library header or,
// with `privateToo`, in a private engine header.
Findings chainsToLibraries(const fs::path& root, const fs::path& start, bool privateToo) {
  Findings out;
  std::set<std::string> seen;
  std::vector<std::string> chain;
  std::function<void(const fs::path&)> walk = [&](const fs::path& file) {
    for (const Include& i : includesOf(root, file)) {
      std::string via;
      for (std::size_t k = 0; k < chain.size(); ++k) via += chain[k] + " > ";
      if (isWrappedLibrary(i.target) || (privateToo && isPrivateHeader(i.target))) {
        out.push_back(via + where(i));
        continue;
      }
      if (!fs::is_regular_file(root / i.target) || !seen.insert(i.target).second) continue;
      chain.push_back(i.file);
      walk(root / i.target);
      chain.pop_back();
    }
  };
  walk(start);
  return out;
}

// ---- the rules, each over a source tree ------------------------------------------------------

Findings engineIncludesGame(const fs::path& root) {
  Findings out;
  for (auto& i : includesUnder(root, "engine"))
    if (startsWith(i.target, "game/")) out.push_back(where(i));
  return out;
}

Findings gameIncludesALibrary(const fs::path& root) {
  Findings out;
  for (auto& i : includesUnder(root, "game"))
    if (isWrappedLibrary(i.target)) out.push_back(where(i));
  return out;
}

Findings coreIncludesAnotherEngineFolder(const fs::path& root) {
  Findings out;
  for (auto& i : includesUnder(root, "engine/core"))
    if (startsWith(i.target, "engine/") && !startsWith(i.target, "engine/core/")) out.push_back(where(i));
  return out;
}

Findings engineFoldersOutOfOrder(const fs::path& root) {
  const auto rank = layerOrder(root);
  Findings out;
  std::set<std::string> unplaced;
  for (auto& f : sourcesUnder(root, "engine")) {
    const std::string file = fs::relative(f, root).string();
    const std::string from = folderOf(file);
    if (from.empty()) continue;
    if (!rank.count(from)) unplaced.insert(from);
    for (auto& i : includesOf(root, f)) {
      if (!startsWith(i.target, "engine/")) continue;
      const std::string to = folderOf(i.target);
      if (to == from) continue;
      if (!rank.count(to)) {
        unplaced.insert(to);
      } else if (rank.count(from) && rank.at(to) >= rank.at(from)) {
        out.push_back(where(i) + "  (" + from + " is on layer " + std::to_string(rank.at(from)) + ", " + to +
                      " on layer " + std::to_string(rank.at(to)) + ")");
      }
    }
  }
  for (auto& u : unplaced) out.push_back("engine/" + u + " has no line in engine/LAYERS.md");
  return out;
}

Findings publicEngineHeadersReachALibrary(const fs::path& root) {
  Findings out;
  for (auto& f : sourcesUnder(root, "engine")) {
    const std::string file = fs::relative(f, root).string();
    if (f.extension() != ".h" || isPrivateHeader(file)) continue;
    for (auto& c : chainsToLibraries(root, f, true)) out.push_back(c);
  }
  return out;
}

Findings gameReachesALibrary(const fs::path& root) {
  Findings out;
  for (auto& f : sourcesUnder(root, "game"))
    for (auto& c : chainsToLibraries(root, f, true)) out.push_back(c);
  return out;
}

// Who may include whom above the engine: the game knows the engine, the app knows the game,
// the benchmarks know the app; nothing reaches into tests/, and nothing below reaches up.
Findings topFoldersIncludeUpward(const fs::path& root) {
  const std::map<std::string, std::set<std::string>> allowed = {
      {"engine", {"engine"}},
      {"game", {"engine", "game"}},
      {"app", {"engine", "game", "app"}},
      {"bench", {"engine", "game", "app", "bench"}},
  };
  static const std::set<std::string> ours = {"engine", "game", "app", "bench", "tests"};
  Findings out;
  for (auto& [folder, may] : allowed)
    for (auto& i : includesUnder(root, folder)) {
      const std::string top = i.target.substr(0, i.target.find('/'));
      if (i.target.find('/') != std::string::npos && ours.count(top) && !may.count(top))
        out.push_back(where(i) + "  (" + folder + "/ may not include " + top + "/)");
    }
  return out;
}

Findings gameFoldersInACircle(const fs::path& root) {
  std::map<std::string, std::set<std::string>> uses;
  std::map<std::pair<std::string, std::string>, Include> example;
  for (auto& i : includesUnder(root, "game")) {
    if (!startsWith(i.target, "game/")) continue;
    std::string from = folderOf(i.file), to = folderOf(i.target);
    if (from.empty() || to.empty() || from == to) continue;
    uses[from].insert(to);
    example.emplace(std::make_pair(from, to), i);
  }
  Findings out;
  for (auto& to : uses["state"]) out.push_back("game/state is the lowest folder; " + where(example.at({"state", to})));
  // A cycle is a path back to where it started; report each as the includes that close it.
  std::function<void(const std::string&, std::vector<std::string>&)> walk = [&](const std::string& at,
                                                                                std::vector<std::string>& path) {
    for (const std::string& next : uses[at]) {
      auto seen = std::find(path.begin(), path.end(), next);
      if (seen != path.end()) {
        // Each circle once: from its alphabetically first folder.
        if (seen == path.begin() && *std::min_element(path.begin(), path.end()) == path.front()) {
          std::string c;
          for (auto it = seen; it != path.end(); ++it) c += *it + " -> ";
          out.push_back(c + next + "  (" + where(example.at({at, next})) + ")");
        }
        continue;
      }
      path.push_back(next);
      walk(next, path);
      path.pop_back();
    }
  };
  for (auto& [folder, _] : std::map(uses)) {
    std::vector<std::string> path{folder};
    walk(folder, path);
  }
  return out;
}

// Game code gets the store, the services and the data tables from the runtime or scene it is
// handed, and the cross-scene managers from their own accessors: no file of game/ reaches for a
// running app it was not given, under any name.
Findings gameReachesTheGlobalRuntime(const fs::path& root) {
  Findings out;
  for (auto& f : sourcesUnder(root, "game")) {
    const std::string rel = fs::relative(f, root).string();
    std::ifstream in(f);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
      for (const char* global : {"Runtime::current", "runningApp"})
        if (line.find(global) != std::string::npos)
          out.push_back(rel + ":" + std::to_string(n) + "  " + global + ": use the runtime the code is given");
  }
  return out;
}

using Rule = Findings (*)(const fs::path&);
const std::map<std::string, Rule>& rules() {
  static const std::map<std::string, Rule> r = {
      {"engineIncludesGame", engineIncludesGame},
      {"gameIncludesALibrary", gameIncludesALibrary},
      {"coreIncludesAnotherEngineFolder", coreIncludesAnotherEngineFolder},
      {"engineFoldersOutOfOrder", engineFoldersOutOfOrder},
      {"publicEngineHeadersReachALibrary", publicEngineHeadersReachALibrary},
      {"gameReachesALibrary", gameReachesALibrary},
      {"topFoldersIncludeUpward", topFoldersIncludeUpward},
      {"gameFoldersInACircle", gameFoldersInACircle},
      {"gameReachesTheGlobalRuntime", gameReachesTheGlobalRuntime},
  };
  return r;
}

std::string listed(const Findings& v) {
  std::string s;
  for (auto& f : v) s += "  " + f + "\n";
  return s;
}

const fs::path kTree(STUNTLINE_SOURCE_DIR);
}  // namespace

TEST(Layering, EngineNeverIncludesGameHeaders) {
  const auto bad = engineIncludesGame(kTree);
  EXPECT_TRUE(bad.empty()) << "engine/ includes game/ headers at:\n" << listed(bad);
}

TEST(Layering, GameUsesEngineTypesNotTheLibrariesBehindThem) {
  const auto bad = gameIncludesALibrary(kTree);
  EXPECT_TRUE(bad.empty()) << "game/ includes a library the engine wraps at:\n" << listed(bad);
}

TEST(Layering, TheObjectModelKnowsNoOtherEngineFolder) {
  const auto bad = coreIncludesAnotherEngineFolder(kTree);
  EXPECT_TRUE(bad.empty()) << "engine/core includes other engine folders at:\n" << listed(bad);
}

TEST(Layering, GameFoldersIncludeEachOtherOneWayOnly) {
  const auto bad = gameFoldersInACircle(kTree);
  EXPECT_TRUE(bad.empty()) << "game folders include each other against the one way:\n" << listed(bad);
}

TEST(Layering, EngineFoldersIncludeOnlyLowerLayersInTheWrittenOrder) {
  ASSERT_FALSE(layerOrder(kTree).empty()) << "engine/LAYERS.md has no numbered layer list";
  const auto bad = engineFoldersOutOfOrder(kTree);
  EXPECT_TRUE(bad.empty()) << "engine folders include sideways or up:\n" << listed(bad);
}

TEST(Layering, NoGameFileReachesALibraryThroughAnyChainOfIncludes) {
  const auto fromHeaders = publicEngineHeadersReachALibrary(kTree);
  EXPECT_TRUE(fromHeaders.empty()) << "public engine headers reach a library or private header:\n"
                                   << listed(fromHeaders);
  const auto fromGame = gameReachesALibrary(kTree);
  EXPECT_TRUE(fromGame.empty()) << "game/ reaches a library or private header:\n" << listed(fromGame);
}

TEST(Layering, GameCodeNeverReachesForAGlobalRuntime) {
  const auto bad = gameReachesTheGlobalRuntime(kTree);
  EXPECT_TRUE(bad.empty()) << "game/ reaches the global runtime at:\n" << listed(bad);
}

TEST(Layering, AppAndBenchSitOnTopAndNothingReachesUp) {
  const auto bad = topFoldersIncludeUpward(kTree);
  EXPECT_TRUE(bad.empty()) << "includes that reach up:\n" << listed(bad);
}

// The fixture tree is clean; each row plants one include (or one file) in a copy and names the rule
// that must catch it and what its finding must say.
TEST(Layering, EachRuleCatchesAnIncludePlantedInTheFixtureTree) {
  const fs::path fixture = kTree / "tests/layering/fixture";
  for (auto& [name, rule] : rules())
    EXPECT_TRUE(rule(fixture).empty()) << name << " on the clean fixture:\n" << listed(rule(fixture));
  struct Plant {
    const char* rule;
    const char* file;
    const char* include;
    const char* found;  // part of the one finding
  };
  const Plant plants[] = {
      {"engineIncludesGame", "engine/core/Object.h", "\"game/state/Keys.h\"", "engine/core/Object.h:"},
      {"gameIncludesALibrary", "game/menus/Menu.h", "<epoxy/gl.h>", "game/menus/Menu.h:"},
      {"coreIncludesAnotherEngineFolder", "engine/core/Object.h", "\"engine/store/Store.h\"", "engine/store/Store.h"},
      {"engineFoldersOutOfOrder", "engine/ui/Widget.h", "\"engine/render/Renderer.h\"",
       "ui is on layer 3, render on layer 4"},
      {"engineFoldersOutOfOrder", "engine/render/Renderer.h", "\"engine/platform/Window.h\"",
       "render is on layer 4, platform on layer 4"},
      {"engineFoldersOutOfOrder", "engine/extra/Extra.h", "\"engine/core/Object.h\"", "engine/extra has no line"},
      {"publicEngineHeadersReachALibrary", "engine/store/Store.h", "\"engine/store/private/Db.h\"",
       "engine/store/Store.h:"},
      {"publicEngineHeadersReachALibrary", "engine/platform/Window.h", "<SDL.h>", "engine/platform/Window.h:"},
      {"gameReachesALibrary", "engine/world/World.h", "<btBulletDynamicsCommon.h>",
       "game/menus/Menu.h > engine/ui/Widget.h > engine/world/World.h:"},
      {"gameReachesALibrary", "game/state/Keys.h", "\"engine/render/private/Gl.h\"", "game/state/Keys.h:"},
      {"topFoldersIncludeUpward", "app/Main.h", "\"tests/support/Harness.h\"", "app/ may not include tests/"},
      {"topFoldersIncludeUpward", "bench/Bench.h", "\"tests/support/Harness.h\"", "bench/ may not include tests/"},
      {"topFoldersIncludeUpward", "game/state/Keys.h", "\"app/Main.h\"", "game/ may not include app/"},
      {"topFoldersIncludeUpward", "engine/ui/Widget.h", "\"bench/Bench.h\"", "engine/ may not include bench/"},
      {"gameFoldersInACircle", "game/menus/Rules.h", "\"game/garage/Car.h\"", "garage -> menus -> garage"},
      {"gameFoldersInACircle", "game/state/Keys.h", "\"game/menus/Menu.h\"", "game/state is the lowest folder"},
      // The include line carries the call, as a file that reaches for the global would.
      {"gameReachesTheGlobalRuntime", "game/garage/Car.h", "\"engine/core/Object.h\"  // engine::Runtime::current()",
       "game/garage/Car.h:"},
      {"gameReachesTheGlobalRuntime", "game/state/Keys.h", "\"engine/core/Object.h\"  // game::runningApp()",
       "game/state/Keys.h:"},
  };
  for (const Plant& p : plants) {
    SCOPED_TRACE(std::string(p.rule) + ": " + p.file + " includes " + p.include);
    const fs::path copy = fs::temp_directory_path() / ("stuntline-layering-" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::copy(fixture, copy, fs::copy_options::recursive);
    fs::create_directories((copy / p.file).parent_path());
    std::ofstream(copy / p.file, std::ios::app) << "#include " << p.include << "\n";
    const Findings found = rules().at(p.rule)(copy);
    fs::remove_all(copy);
    ASSERT_EQ(found.size(), 1u) << listed(found);
    EXPECT_NE(found[0].find(p.found), std::string::npos) << found[0];
  }
}
