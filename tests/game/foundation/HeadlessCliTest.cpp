// The stuntline command itself: headless runs, state dumps, scripts and the
// errors a person at the command line gets.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/Harness.h"
#include "tests/support/RunBinary.h"

namespace {
using Result = testkit::ShellResult;
// The arguments pass through a shell, which is what turns '' in a test's command into a real empty
// argument.
Result run(const std::string& args) { return testkit::runStuntlineShell(args); }

// The dump among the log lines: from its opening brace to the closing one at the start of a line.
nlohmann::json dumpOf(const std::string& out) {
  // Inner closing braces are indented, so the first line break followed directly by a brace ends
  // the dump; the 2 added to the length keeps both characters. For "log\n{\n  \"a\": 1\n}\n" at is
  // 4 and end is 14, giving 12 characters. Without an opening brace, parsing starts at 0 and
  // throws on ordinary log text, which fails the test.
  auto at = out.find("{\n");
  if (at == std::string::npos) at = 0;
  const auto end = out.find("\n}", at);
  return nlohmann::json::parse(out.substr(at, end == std::string::npos ? std::string::npos : end + 2 - at));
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
  // With no keys the comparison loop at the end would pass without checking anything.
  ASSERT_FALSE(j1["keys"].empty());
  EXPECT_TRUE(std::filesystem::exists(d.path() / "prefs.db"));

  Result second = run("--headless --seconds 0.1 --scene Splash --data-dir " + d.path().string() + " --dump-state -");
  ASSERT_EQ(second.code, 0) << second.out;
  auto j2 = dumpOf(second.out);
  // Only the first run's keys are compared, so the second run may add keys but must not lose or
  // change one.
  for (auto& [k, v] : j1["keys"].items()) EXPECT_EQ(j2["keys"][k], v) << k;
}

// Every row exits 2 before the game starts: the player's save is not touched.
TEST(HeadlessCli, BadInputGetsAClearMessageAndExitCodeTwo) {
  testkit::TempDir d;
  std::string dd = " --data-dir " + d.path().string();
  struct Case {
    std::string args, says;
  };
  std::ofstream(d.path() / "bad.script") << "0.5 press Play\nsoon press Exit\n";
  std::ofstream(d.path() / "ok.script") << "0.5 press Play\n";
  const std::string okScript = (d.path() / "ok.script").string();
  std::filesystem::create_directories(d.path() / "assets");
  std::ofstream(d.path() / "assets" / "game_settings.json")
      << "{ \"ads\": { \"releaseDate\": {\"year\": 2026, \"month\": \"May\" } } }";
  // The version is the build's own, leaving the text in place of a month number as the fault to be
  // reported.
  std::ofstream(d.path() / "assets" / "VERSION") << STUNTLINE_VERSION "\n";
  // Each row pairs a command line with a fragment its output must contain, usually the option at
  // fault. The limits are probed from both sides of parsing: nan passes simple less-than and
  // greater-than checks because every ordered comparison with it is false, and 86401 is one second
  // more than a day.
  for (const Case& c :
       {Case{"--headless --scene Nowhere" + dd, "Nowhere"}, Case{"--headless --step 0" + dd, "--step"},
        Case{"--headless --frobnicate", "frobnicate"},
        Case{"--headless --script " + (d.path() / "bad.script").string() + dd, "bad.script:2"},
        Case{"--headless --assets " + (d.path() / "assets").string() + dd, "releaseDate.month"},
        Case{"--headless --assets /nonexistent" + dd, "\"/nonexistent\" (from --assets) does not exist"},
        Case{"--screenshot x.png --size 12by3" + dd, "--size"},
        Case{"--screenshot x.png --size 1280x720junk" + dd, "--size"},
        // 2^32 + 16 would wrap to 16 in an unsigned parse.
        Case{"--screenshot x.png --size 4294967312x16" + dd, "--size"},
        Case{"--screenshot x.png --size 16x99999999999999999999" + dd, "--size"},
        Case{"--screenshot x.png --size ''" + dd, "--size"}, Case{"--headless --scene ''" + dd, "--scene"},
        Case{"--headless --data-dir ''", "--data-dir"}, Case{"--headless --step nan" + dd, "--step"},
        Case{"--headless --seconds nan" + dd, "--seconds"}, Case{"--headless --seconds 1e300" + dd, "--seconds"},
        Case{"--headless --seconds 86401" + dd, "--seconds"}, Case{"--screenshot x.png --after nan" + dd, "--after"},
        Case{"--screenshot x.png --after 1e300" + dd, "--after"},
        // One dash: would be the short flags -h -e -a ... and print the help.
        Case{"-headless" + dd, "two dashes"}, Case{"--headless -seconds 5" + dd, "-seconds"},
        // Options the mode does not use are refused, not dropped.
        Case{"--headless --after 2" + dd, "--after is not used by --headless"},
        Case{"--headless --size 640x480" + dd, "--size is not used by --headless"},
        Case{"--headless --car 2" + dd, "--car"},
        Case{"--drive-test --script " + okScript, "--script is not used by --drive-test"},
        Case{"--drive-test --seconds 5", "--seconds is not used by --drive-test"},
        Case{"--screenshot x.png --dump-state -" + dd, "--dump-state is not used by --screenshot"}}) {
    Result r = run(c.args);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
  // All rows that name a usable data directory share this one, so a single check after the loop
  // covers them. The picture's relative path is looked up in the test's own working directory.
  EXPECT_FALSE(std::filesystem::exists(d.path() / "prefs.db")) << "nothing is written before the data is checked";
  EXPECT_FALSE(std::filesystem::exists("x.png"));
}

// The files a run was asked for are written whole or not at all, and a failure is the exit code.
struct OutputCase {
  // Passed as separate strings and not as one command line, so paths need no quoting.
  std::vector<std::string> args;
  testkit::RunOptions run;
  std::string says;
  // Left empty where there is nothing to look for, as when the target is a device or an existing
  // folder.
  std::string absent;  // a file that must not be left behind
};

// The message is looked for in the error stream alone, so a failure reported only among the
// ordinary output does not count.
void expectEachFails(const std::vector<OutputCase>& cases) {
  for (const OutputCase& c : cases) {
    std::string line;
    // The joined line only labels failures; the program receives the separate arguments.
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const testkit::RunResult r = testkit::runStuntline(c.args, c.run);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    if (!c.absent.empty()) {
      EXPECT_FALSE(std::filesystem::exists(c.absent)) << "partial file left behind";
    }
  }
}

testkit::RunOptions tinyFiles() {
  testkit::RunOptions o;
  o.fileSizeLimit = 1024;  // the output is longer: its write fails half way
  return o;
}

TEST(HeadlessCli, AStateDumpThatCannotBeWrittenFailsTheRunAndLeavesNoPartialFile) {
  testkit::TempDir d;
  const std::string dd = d.path().string();
  std::filesystem::create_directories(d.path() / "a-folder");
  const std::string partial = dd + "/partial.json";
  // Inside this test the name hides the file's run function: it builds an argument list and starts
  // nothing.
  const auto run = [&](std::string target) {
    return std::vector<std::string>{"--headless", "--seconds",    "0.5", "--data-dir",
                                    dd + "/save", "--dump-state", target};
  };
  // The cases fail at different stages: /dev/full opens but refuses the data with a no-space
  // error, a folder cannot be opened as a file, a missing parent leaves nowhere to create one, and
  // the size limit stops a write that has already begun. Only the last can leave part of a file
  // behind, so only it names one that must be absent.
  expectEachFails({
      {run("/dev/full"), {}, "/dev/full", ""},
      {run(dd + "/a-folder"), {}, dd + "/a-folder", ""},
      {run(dd + "/no-such-folder/dump.json"), {}, "no-such-folder", ""},
      // Main holds enough keys for a dump longer than the limit.
      {{"--headless", "--scene", "Main", "--seconds", "1", "--data-dir", dd + "/save2", "--dump-state", partial},
       tinyFiles(),
       partial,
       partial},
  });
  // Cleaning up after a failed write must not remove something that stood at the target before the
  // run.
  EXPECT_TRUE(std::filesystem::is_directory(d.path() / "a-folder"));
}

TEST(Screenshot, APictureThatCannotBeWrittenFailsTheRunAndLeavesNoPartialFile) {
  testkit::TempDir d;
  const std::string dd = d.path().string();
  std::filesystem::create_directories(d.path() / "a-folder");
  const std::string partial = dd + "/partial.png";
  // The target goes into an otherwise fixed command; the small size and zero delay keep each run
  // short.
  const auto shot = [&](std::string target) {
    return std::vector<std::string>{"--screenshot", target,    "--scene",    "Splash",    "--after", "0",
                                    "--size",       "320x180", "--data-dir", dd + "/save"};
  };
  expectEachFails({
      {shot("/dev/full"), {}, "/dev/full", ""},
      {shot(dd + "/a-folder"), {}, dd + "/a-folder", ""},
      {shot(partial), tinyFiles(), partial, partial},
  });
  EXPECT_TRUE(std::filesystem::is_directory(d.path() / "a-folder"));
}

TEST(HeadlessCli, DamagedSaveIsMovedAsideAndTheGameStartsFresh) {
  testkit::TempDir d;
  std::ofstream(d.path() / "prefs.db") << "this is not a database, it is a shopping list";
  Result r = run("--headless --seconds 0.5 --data-dir " + d.path().string() + " --dump-state -");
  ASSERT_EQ(r.code, 0) << r.out;
  bool kept = false;
  // The name is matched by its prefix because the rest of it is not fixed. Comparing the whole
  // content shows that the file was kept intact and not merely that one with that name exists.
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
  // A regular file in the middle of the path makes creating the folder fail for every user,
  // whereas removed permissions would not stop a test run as root.
  std::ofstream(d.path() / "file") << "a file where the folder should be";
  std::string dir = (d.path() / "file" / "stuntline").string();
  Result r = run("--headless --seconds 5 --data-dir " + dir + " --dump-state -");
  // A code of its own sets this apart from success (0), a failed expectation (1) and bad input
  // (2). The dump still works because it goes to the output and not to the data directory.
  ASSERT_EQ(r.code, 4) << "the run played, but saved nothing\n" << r.out;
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
  // No --seconds is given, so the length of the run comes from the script alone.
  Result empty = run("--headless --data-dir " + d.path().string() + " --dump-state - --script " +
                     (d.path() / "empty.script").string());
  ASSERT_EQ(empty.code, 0) << empty.out;
  EXPECT_NEAR(dumpOf(empty.out)["time"].get<double>(), 1.0, 0.02);
}

TEST(HeadlessCli, AScriptStepThatCannotBeDoneStopsTheRunAndWritesNoDump) {
  testkit::TempDir d;
  // The bad press comes before the set-key step, so if the run carried on, earn would end up as 7.
  // Unlike an expectation that fails, which exits 1, a step that cannot be carried out exits 2.
  std::ofstream(d.path() / "lost.script") << "# the menu has no such button\n4.5 press Nowhere\n5 set-key earn 7\n";
  const auto dump = d.path() / "state.json";
  Result r = run("--headless --data-dir " + d.path().string() + " --script " + (d.path() / "lost.script").string() +
                 " --dump-state " + dump.string());
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_NE(r.out.find("lost.script:2"), std::string::npos) << r.out;
  // Even though a dump was asked for, a stopped run must not leave one that could be taken for a
  // finished run's state.
  EXPECT_FALSE(std::filesystem::exists(dump));

  // The dump names the objects asked for, and what the run is in.
  Result ok =
      run("--headless --seconds 4.5 --data-dir " + d.path().string() + " --dump-state - --dump-objects Nowhere,Play");
  ASSERT_EQ(ok.code, 0) << ok.out;
  auto j = dumpOf(ok.out);
  // This run uses the same data directory, so a 7 saved by the stopped run would show here; 500 is
  // the first value the key catalogue gives earn.
  EXPECT_EQ(j["keys"]["earn"]["value"], 500) << "the stopped run set no key";
  EXPECT_TRUE(j["objects"]["Nowhere"].is_null());
  EXPECT_TRUE(j["objects"]["Play"]["position"].is_array());
  EXPECT_EQ(j["timeScale"], 1.0);
  EXPECT_EQ(j["audio"]["device"], "null");
  EXPECT_FALSE(j["activeCamera"].is_null());
}
