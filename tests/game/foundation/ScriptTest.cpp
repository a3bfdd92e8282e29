// Script files for headless runs: lines that cannot be run are refused when
// the file is read, with its name and line, before the run starts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "app/Script.h"
#include "tests/support/Harness.h"
#include "tests/support/RunBinary.h"

TEST(Script, LinesThatCannotRunAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    const char* says;
  };
  for (const Case& c : {Case{"nan press Play\n", "run.script:1"},    // would sort as nothing and run never
                        Case{"0.5 press Play\ninf press Exit\n", "run.script:2"},  // would keep the run going forever
                        Case{"1 slider Volume loud\n", "run.script:1"},            // would throw mid-run
                        Case{"1 slider Volume nan\n", "run.script:1"},
                        Case{"1 slider Volume 0.5x\n", "run.script:1"},
                        Case{"1e300 press Play\n", "run.script:1"}}) {  // would run for ever in effect
    try {
      app::Script::parse(c.text, "run.script");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.text << " -> " << e.what();
    }
  }
  app::Script ok = app::Script::parse("2 slider Volume 0.25\n0.5 press Play # first\n", "run.script");
  ASSERT_EQ(ok.steps().size(), 2u);
  EXPECT_EQ(ok.steps()[0].action, "press");
  EXPECT_EQ(ok.steps()[1].args[1], "0.25");
}

namespace {
namespace fs = std::filesystem;

// Files that are not scripts: each is refused with its name before the run starts (exit 2),
// so the player's save is never touched by a run that was not meant.
struct FileCase {
  const char* name;
  std::function<std::string(const fs::path& dir)> make;  // returns the path to load
  const char* says;
};

const std::vector<FileCase>& notScripts() {
  static const std::vector<FileCase> cases = {
      {"endless device", [](const fs::path&) { return std::string("/dev/zero"); }, "device"},
      {"random device", [](const fs::path&) { return std::string("/dev/urandom"); }, "device"},
      {"pipe with no writer",
       [](const fs::path& d) {
         const fs::path p = d / "pipe.script";
         EXPECT_EQ(mkfifo(p.c_str(), 0600), 0);
         return p.string();
       },
       "pipe"},
      {"directory", [](const fs::path& d) { return d.string(); }, "directory"},
      {"kernel file", [](const fs::path&) { return std::string("/proc/self/status"); }, "kernel file"},
      {"over 1 MiB",
       [](const fs::path& d) {
         const fs::path p = d / "big.script";
         std::ofstream out(p);
         for (int k = 0; k < 70000; ++k) out << "1 press Play # padding\n";
         return p.string();
       },
       "at most 1048576"},
      {"a line over 4 KiB",
       [](const fs::path& d) {
         const fs::path p = d / "long.script";
         std::ofstream(p) << "0.5 press Play\n1 expect-text Title " << std::string(5000, 'x') << "\n";
         return p.string();
       },
       "long.script:2: the line is longer than 4096"},
      {"binary bytes",
       [](const fs::path& d) {
         const fs::path p = d / "nul.script";
         std::ofstream(p, std::ios::binary) << std::string("0.5 press Play\n\0\0\0", 18);
         return p.string();
       },
       "NUL"},
      {"a time beyond a day",
       [](const fs::path& d) {
         const fs::path p = d / "late.script";
         std::ofstream(p) << "0.5 press Play\n86400.5 press Exit\n";
         return p.string();
       },
       "late.script:2"},
      {"missing file", [](const fs::path& d) { return (d / "none.script").string(); }, "No such file"},
  };
  return cases;
}
}  // namespace

TEST(Script, FilesThatAreNotScriptsAreRefusedAtOnce) {
  testkit::TempDir d;
  for (const FileCase& c : notScripts()) {
    SCOPED_TRACE(c.name);
    const std::string path = c.make(d.path());
    try {
      app::Script::load(path);
      ADD_FAILURE() << "accepted " << path;
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(path), std::string::npos) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
  // The limits themselves are allowed.
  const fs::path edge = d.path() / "edge.script";
  std::ofstream(edge) << "86400 press Exit\n0 expect-text Title " << std::string(4096 - 21, 'y') << "\n";
  EXPECT_EQ(app::Script::load(edge.string()).steps().size(), 2u);
}

TEST(Script, TheBinaryRefusesThemWithExitTwoBeforeTouchingTheSave) {
  testkit::TempDir d;
  const fs::path save = d.path() / "save";
  for (const FileCase& c : notScripts()) {
    SCOPED_TRACE(c.name);
    const std::string path = c.make(d.path());
    testkit::RunOptions o;
    o.timeout = std::chrono::seconds(10);  // a hang would be the fault; it shows as a time-out
    const auto r = testkit::runStuntline({"--headless", "--data-dir", save.string(), "--script", path}, o);
    EXPECT_FALSE(r.timedOut) << "still reading after " << r.seconds << " s";
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    fs::remove(d.path() / "pipe.script");
  }
  EXPECT_FALSE(fs::exists(save / "prefs.db"));
}
