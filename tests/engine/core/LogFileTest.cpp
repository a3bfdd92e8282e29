// The run's log file: timestamped lines of every kept level, one file per run,
// the last five runs kept; the level names the command line and settings use.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/LogFile.h"
#include "tests/support/Harness.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// Seven older files and this run's make eight, so three must go: those ending in 0, 1 and 2,
// leaving 3 to 6 beside the new one.
TEST(LogFile, KeepsTheLastFiveRunsAndStampsEveryLine) {
  testkit::TempDir dir;
  for (int i = 0; i < 7; ++i) std::ofstream(dir.path() / ("stuntline-2026010" + std::to_string(i) + "-000000.log"));
  std::ofstream(dir.path() / "notes.txt") << "not ours";
  setLogLevel(LogLevel::Info);  // the test run keeps only warnings
  // An empty string means the file was opened; anything else fails the test with that text.
  ASSERT_EQ(openLogFile(dir.path()), "");
  logWarn("the window is smaller than the minimum");
  logInfo("ad network ready");
  // Closed before the directory is read, so both lines are in the file by then.
  closeLogFile();
  setLogLevel(LogLevel::Warn);
  int logs = 0;
  fs::path newest;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().extension() == ".log") {
      ++logs;
      // Names carry their time with the largest unit first, so the greatest name is the latest
      // run. This needs the new file's stamp to sort after the seven made above.
      if (newest.empty() || e.path().filename() > newest.filename()) newest = e.path();
    }
  EXPECT_EQ(logs, 5) << "this run and the four before it";
  EXPECT_TRUE(fs::exists(dir.path() / "notes.txt")) << "only the log's own files are removed";
  EXPECT_FALSE(fs::exists(dir.path() / "stuntline-20260100-000000.log")) << "the oldest went first";
  std::ifstream f(newest);
  std::string a, b;
  std::getline(f, a);
  std::getline(f, b);
  const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} \[(warn|info)\] .+)");
  EXPECT_TRUE(std::regex_match(a, line)) << a;
  EXPECT_NE(a.find("[warn] the window is smaller"), std::string::npos) << a;
  EXPECT_NE(b.find("[info] ad network ready"), std::string::npos) << "the file keeps the info lines: " << b;
}

// Names are matched by exact case, and "warning" is a second name for "warn". The level is
// compared only for accepted names, so in the refused rows that column has no meaning.
TEST(LogFile, LevelNamesAreReadOrRefused) {
  struct Case {
    const char* text;
    bool ok;
    LogLevel level;
  };
  const Case cases[] = {{"debug", true, LogLevel::Debug}, {"info", true, LogLevel::Info},
                        {"warn", true, LogLevel::Warn},   {"warning", true, LogLevel::Warn},
                        {"error", true, LogLevel::Error}, {"loud", false, LogLevel::Warn},
                        {"", false, LogLevel::Warn},      {"INFO", false, LogLevel::Warn}};
  for (const Case& c : cases) {
    LogLevel got = LogLevel::Warn;
    EXPECT_EQ(parseLogLevel(c.text, got), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(got, c.level) << c.text;
    }
  }
}

}  // namespace
}  // namespace engine
