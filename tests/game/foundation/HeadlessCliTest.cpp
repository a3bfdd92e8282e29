// The stuntline command itself: headless runs, state dumps, scripts and the
// errors a person at the command line gets.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include "tests/support/Harness.h"

namespace {
struct Result {
  int code;
  std::string out;
};

Result run(const std::string& args) {
  std::string cmd = std::string(STUNTLINE_BINARY) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf{};
  while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  int st = pclose(p);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

nlohmann::json dumpOf(const std::string& out) {
  auto at = out.find("{\n");
  return nlohmann::json::parse(out.substr(at == std::string::npos ? 0 : at));
}
}  // namespace

TEST(HeadlessCli, RunReachesMainAndASecondRunSeesTheSavedKeys) {
  testkit::TempDir d;
  std::string args = "--headless --seconds 5 --data-dir " + d.path().string() + " --dump-state -";
  Result first = run(args);
  ASSERT_EQ(first.code, 0) << first.out;
  auto j1 = dumpOf(first.out);
  EXPECT_EQ(j1["activeScene"], "Main");
  EXPECT_NEAR(j1["time"].get<double>(), 5.0, 0.02);
  ASSERT_FALSE(j1["keys"].empty());
  EXPECT_TRUE(std::filesystem::exists(d.path() / "prefs.db"));

  Result second = run("--headless --seconds 0.1 --scene Splash --data-dir " + d.path().string() + " --dump-state -");
  ASSERT_EQ(second.code, 0) << second.out;
  auto j2 = dumpOf(second.out);
  for (auto& [k, v] : j1["keys"].items()) EXPECT_EQ(j2["keys"][k], v) << k;
}

TEST(HeadlessCli, BadInputGetsAClearMessageAndANonZeroExit) {
  testkit::TempDir d;
  std::string dd = " --data-dir " + d.path().string();
  struct Case {
    std::string args, says;
  };
  std::ofstream(d.path() / "bad.script") << "0.5 press Play\nsoon press Exit\n";
  std::filesystem::create_directories(d.path() / "assets");
  std::ofstream(d.path() / "assets" / "game_settings.json") << "{ \"ads\": { \"releaseDate\": {\"year\": 2026, \"month\": \"May\" } } }";
  for (const Case& c : {Case{"--headless --scene Nowhere" + dd, "Nowhere"},
                        Case{"--headless --step 0" + dd, "--step"},
                        Case{"--headless --frobnicate", "frobnicate"},
                        Case{"--headless --script " + (d.path() / "bad.script").string() + dd, "bad.script:2"},
                        Case{"--headless --assets " + (d.path() / "assets").string() + dd, "releaseDate.month"},
                        Case{"--headless --assets /nonexistent" + dd, "/nonexistent/game_settings.json"},
                        Case{"--screenshot x.png --size 12by3" + dd, "--size"},
                        Case{"--screenshot x.png --size 1280x720junk" + dd, "--size"},
                        Case{"--headless --step nan" + dd, "--step"},
                        Case{"--headless --seconds nan" + dd, "--seconds"},
                        Case{"--screenshot x.png --after nan" + dd, "--after"}}) {
    Result r = run(c.args);
    EXPECT_NE(r.code, 0) << c.args;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
  EXPECT_FALSE(std::filesystem::exists(d.path() / "prefs.db")) << "nothing is written before the data is checked";
}

TEST(HeadlessCli, DamagedSaveIsMovedAsideAndTheGameStartsFresh) {
  testkit::TempDir d;
  std::ofstream(d.path() / "prefs.db") << "this is not a database, it is a shopping list";
  Result r = run("--headless --seconds 0.5 --data-dir " + d.path().string() + " --dump-state -");
  ASSERT_EQ(r.code, 0) << r.out;
  bool kept = false;
  for (auto& e : std::filesystem::directory_iterator(d.path()))
    if (e.path().filename().string().rfind("prefs.db.damaged-", 0) == 0) {
      std::ifstream in(e.path());
      std::string s((std::istreambuf_iterator<char>(in)), {});
      kept = s == "this is not a database, it is a shopping list";
    }
  EXPECT_TRUE(kept) << r.out;
  EXPECT_NE(r.out.find("prefs.db"), std::string::npos) << "the log names the file";
}

TEST(HeadlessCli, UnwritableDataDirectoryRunsWithoutSavingAndSaysWhere) {
  testkit::TempDir d;
  std::ofstream(d.path() / "file") << "a file where the folder should be";
  std::string dir = (d.path() / "file" / "stuntline").string();
  Result r = run("--headless --seconds 5 --data-dir " + dir + " --dump-state -");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find(dir), std::string::npos) << "the log names the directory\n" << r.out;
  EXPECT_EQ(dumpOf(r.out)["activeScene"], "Main");
}

TEST(HeadlessCli, ScriptFailuresFailTheRun) {
  testkit::TempDir d;
  std::ofstream(d.path() / "walk.script") << "# waits for the menu\n4.5 expect-scene Main\n5 expect-scene Garage\n";
  Result r = run("--headless --data-dir " + d.path().string() + " --script " + (d.path() / "walk.script").string());
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("walk.script:3"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("walk.script:2"), std::string::npos) << r.out;

  // A script of comments only is done at once; the run lasts its one closing second.
  std::ofstream(d.path() / "empty.script") << "# nothing yet\n";
  Result empty = run("--headless --data-dir " + d.path().string() + " --dump-state - --script " +
                     (d.path() / "empty.script").string());
  ASSERT_EQ(empty.code, 0) << empty.out;
  EXPECT_NEAR(dumpOf(empty.out)["time"].get<double>(), 1.0, 0.02);
}

TEST(HeadlessCli, AScriptStepThatCannotBeDoneStopsTheRunAndWritesNoDump) {
  testkit::TempDir d;
  std::ofstream(d.path() / "lost.script") << "# the menu has no such button\n4.5 press Nowhere\n5 set-key earn 7\n";
  const auto dump = d.path() / "state.json";
  Result r = run("--headless --data-dir " + d.path().string() + " --script " + (d.path() / "lost.script").string() +
                 " --dump-state " + dump.string());
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_NE(r.out.find("lost.script:2"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(dump));

  // The dump names the objects asked for, and what the run is in.
  Result ok = run("--headless --seconds 4.5 --data-dir " + d.path().string() + " --dump-state - --dump-objects Nowhere,Play");
  ASSERT_EQ(ok.code, 0) << ok.out;
  auto j = dumpOf(ok.out);
  EXPECT_EQ(j["keys"]["earn"]["value"], 500) << "the stopped run set no key";
  EXPECT_TRUE(j["objects"]["Nowhere"].is_null());
  EXPECT_TRUE(j["objects"]["Play"]["position"].is_array());
  EXPECT_EQ(j["timeScale"], 1.0);
  EXPECT_EQ(j["audio"]["device"], "null");
  EXPECT_FALSE(j["activeCamera"].is_null());
}
