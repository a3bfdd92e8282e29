// `stuntline --level FILE`: a level file plays in its mode's real level scene on the
// player's save, which it leaves exactly as it was; a bad file is refused by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "tests/support/Harness.h"
#include "tests/support/RunBinary.h"

namespace {

namespace fs = std::filesystem;

// A valid level that both tests build on. The pieces run to about 794 (300, then an arc of 60 ×
// π/2 ≈ 94, then 400), so the finish at 700 lies on the last straight, behind the curve the
// autopilot has to take.
const char* kHaul = R"({
  "name": "Long Haul", "mode": "gt", "spawn": 5, "finish": 700, "stars": {"firstCar": 1, "bestCar": 3},
  "pieces": [{"piece": "straight", "length": 300}, {"piece": "curve", "turn": 90, "radius": 60},
             {"piece": "straight", "length": 400}],
  "items": [{"type": "coins", "at": 60, "count": 4, "length": 12}]})";

// Binary mode keeps the comparison byte for byte. A file that cannot be opened gives an empty
// string, not an error.
std::string bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Other lines may come before the JSON on the same output, so the parse starts at the first brace
// that opens a line. With "log\n{...}" the match is at 3 and the text is cut from 4, past the
// newline. With no such match the whole output is parsed, and parse throws if it is not JSON.
nlohmann::json dumpOf(const std::string& out) {
  const auto at = out.find("\n{");
  return nlohmann::json::parse(at == std::string::npos ? out : out.substr(at + 1));
}

TEST(LevelOption, PlaysTheFileInItsModesSceneAndLeavesTheSaveAsItWas) {
  testkit::TempDir dir;
  std::ofstream(dir.path() / "haul.json") << kHaul;
  // Only mode and name differ from the first file, so a different scene can come only from the
  // mode.
  nlohmann::json stunt = nlohmann::json::parse(kHaul);
  stunt["mode"] = "stunt";
  stunt["name"] = "Sky Haul";
  std::ofstream(dir.path() / "sky.json") << stunt.dump();
  const std::string data = " --data-dir " + (dir.path() / "save").string();
  // A save with some history first: the trial must not add to it.
  ASSERT_EQ(testkit::runStuntlineShell("--headless --scene Main --seconds 1" + data).code, 0);
  // Taken after the first run has created the store. It must not be empty, because two missing
  // files would compare equal below and prove nothing.
  const std::string before = bytes(dir.path() / "save/prefs.db");
  ASSERT_FALSE(before.empty());

  struct Case {
    const char* file;
    const char* scene;
    const char* name;
    const char* mode;
  } cases[] = {{"haul.json", "LevelsScene", "Long Haul", "gt"}, {"sky.json", "ImpossibleStunts", "Sky Haul", "stunt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The dump is read from standard output, so standard error is dropped to keep it out of the
    // parse. The shell still passes on the arguments that follow the redirection.
    const auto r = testkit::runStuntlineShell("--level " + (dir.path() / c.file).string() +
                                              " --headless --autopilot --seconds 70 --dump-state - 2>/dev/null" + data);
    // Ends the test here, since a failed run may have printed no JSON to parse.
    ASSERT_EQ(r.code, 0) << r.out;
    const auto d = dumpOf(r.out);
    EXPECT_EQ(d["activeScene"], c.scene);
    EXPECT_EQ(d["level"]["name"], c.name);
    EXPECT_EQ(d["level"]["mode"], c.mode);
    EXPECT_EQ(d["level"]["resultShown"], true) << "the autopilot drove it to the end";
    EXPECT_EQ(bytes(dir.path() / "save/prefs.db"), before) << "the save is untouched";
  }
}

TEST(LevelOption, RefusesABadFileOrAClashingOptionWithExitTwo) {
  testkit::TempDir dir;
  nlohmann::json bad = nlohmann::json::parse(kHaul);
  // Index 1 is the curve. 3 is under the minimum of 15, and the expected message gives the same
  // path, pieces[1].radius.
  bad["pieces"][1]["radius"] = 3;
  std::ofstream(dir.path() / "bad.json") << bad.dump();
  std::ofstream(dir.path() / "haul.json") << kHaul;
  fs::create_directories(dir.path() / "folder.json");
  const std::string data = " --data-dir " + (dir.path() / "save").string();
  struct Case {
    std::string args, says;
  } cases[] = {
      {"--level " + (dir.path() / "bad.json").string() + " --headless",
       "bad.json: pieces[1].radius: expected a number from 15"},
      {"--level " + (dir.path() / "folder.json").string() + " --headless", "folder.json: is a directory"},
      {"--level " + (dir.path() / "nothing.json").string() + " --headless", "nothing.json: cannot be read"},
      {"--level " + (dir.path() / "haul.json").string() + " --headless --scene Main", "--scene excludes --level"},
      {"--level " + (dir.path() / "haul.json").string() + " --drive-test", "is not used by --drive-test"},
  };
  for (const Case& c : cases) {
    const auto r = testkit::runStuntlineShell(c.args + data);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
  // All the cases share one data folder, so this single check after the loop covers every refused
  // run.
  EXPECT_FALSE(fs::exists(dir.path() / "save/prefs.db")) << "nothing is written before the file is checked";
}

}  // namespace
