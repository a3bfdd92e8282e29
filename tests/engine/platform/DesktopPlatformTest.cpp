/*
 * Checks how the desktop platform opens links, logs refusals, reaps the programs it starts and
 * passes the screen saver setting to SDL. The fixture puts a small script named xdg-open first on
 * PATH and routes the log into log_, so a test can compare what openUrl returned with what was
 * really started and what was said. The script runs as a separate process, so its effects are
 * polled with waitFor and not read straight after the call. PATH and the log sink belong to the
 * whole process, which is why TearDown puts both back.
 */
#include "engine/platform/DesktopPlatform.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::UnorderedElementsAreArray;
using namespace std::chrono_literals;

// A file that does not exist gives an empty list, which lets a test poll for the script's output
// before the script has first run.
std::vector<std::string> readLines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The condition is tried before the clock is looked at, so it runs at least once even with a limit
// of zero. The steady clock keeps the limit unaffected by changes to the system time.
template <class Pred>
bool waitFor(Pred done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Children of this process that have exited and not been waited for.
int zombieChildren() {
  int zombies = 0;
  const std::string self = std::to_string(getpid());
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::ifstream in(e.path() / "stat");
    std::string stat;
    // Entries of /proc that are not processes have no such file, and a process can end while the
    // folder is being walked; both are skipped.
    if (!std::getline(in, stat)) continue;
    // pid (comm) state ppid ...: comm may hold spaces, so read after the last ')'.
    std::istringstream rest(stat.substr(stat.rfind(')') + 1));
    std::string state, ppid;
    rest >> state >> ppid;
    // Adds 1 when both conditions hold: the state is Z and the parent is this process.
    zombies += state == "Z" && ppid == self;
  }
  return zombies;
}

// Each test gets a folder and an xdg-open stand-in, first on PATH, that appends its
// argument count and first argument to a file, instead of starting a browser.
class DesktopPlatform : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's name keep runs that happen side by side out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("stuntline-platform-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    opener_ = dir_ / "bin/xdg-open";
    fs::create_directories(opener_.parent_path());
    std::ofstream(opener_) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << calls().string() << "'\n";
    fs::permissions(opener_, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    // The real PATH stays behind the script's folder, because the script is run by sh and the
    // system's other programs must still be found.
    usePath(opener_.parent_path().string() + ":" + savedPath_);
    // The text is copied, since the view need not outlive the call. The sink captures this, so it
    // has to be removed before the fixture is destroyed.
    engine::setLogSink([this](LogLevel level, std::string_view line) { log_.push_back({level, std::string(line)}); });
  }
  void TearDown() override {
    usePath(savedPath_);
    engine::setLogSink({});
    // Holds for every test of the fixture: a refused link or a missing opener may warn but must
    // not log an error.
    EXPECT_THAT(lines(LogLevel::Error), IsEmpty());
    fs::remove_all(dir_);
  }
  std::vector<std::string> lines(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& [l, text] : log_)
      if (l == level) out.push_back(text);
    return out;
  }
  fs::path calls() const { return dir_ / "calls"; }
  static void usePath(const std::string& p) { ::setenv("PATH", p.c_str(), 1); }

  fs::path dir_, opener_;
  std::string savedPath_;
  std::vector<std::pair<LogLevel, std::string>> log_;
};

TEST_F(DesktopPlatform, OpensOnlyWebLinksAsOneArgumentWithoutAShell) {
  const fs::path marker = dir_ / "marker";
  // ${IFS} stands for whitespace once a shell expands it, so this command contains no space. It
  // therefore passes the check that refuses links with spaces and really tests how the opener is
  // started.
  const std::string touch = "touch${IFS}" + marker.string();
  struct Case {
    std::string url;
    bool opens;
  };
  const Case cases[] = {
      {"https://example.com/levels?id=3&ref=menu", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM/", true},
      // Shell syntax that a shell would run; through an argument vector it is just text.
      {"https://example.com/$(" + touch + ")", true},
      {"https://example.com/`" + touch + "`", true},
      {"https://example.com/a;" + touch + ";'\"|&>x", true},
      {"https://example.com/?q=1; touch " + marker.string(), false},
      {"https://example.com/\n" + touch, false},
      {"ftp://example.com/file", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"example.com", false},
      {"https://", false},
      {"https:///path", false},
      {"-https://example.com", false},
      {"", false},
      {"https://example.com/Gr\u00fc\u00dfe", true},
      // Bidirectional controls make the link read as another one than it is.
      {"https://example.com/\u202egnp.exe", false},
      {"https://exa\u2066mple.com/", false},
      {"https://example.com/\u200f", false},
      {"https://example.com/\u061c", false},
  };
  engine::DesktopPlatform platform;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Counted anew for each case, so the check is on what this one call added.
    const std::size_t warnings = lines(LogLevel::Warn).size();
    EXPECT_EQ(platform.openUrl(c.url), c.opens);
    EXPECT_EQ(lines(LogLevel::Warn).size(), warnings + (c.opens ? 0 : 1)) << "a refusal says so once";
    // The leading 1 is the script's argument count: a link split at ; or & would show another
    // number or a shorter text.
    if (c.opens) expected.push_back("1|" + c.url);
  }
  EXPECT_TRUE(waitFor([&] { return readLines(calls()).size() >= expected.size(); }, 5000ms));
  std::this_thread::sleep_for(50ms);  // room for a refused link that was started anyway to show up
  // Compared without order, because the scripts run at the same time and may write in any
  // sequence.
  EXPECT_THAT(readLines(calls()), UnorderedElementsAreArray(expected));
  EXPECT_FALSE(fs::exists(marker)) << "something ran the link through a shell";
}

TEST_F(DesktopPlatform, ARefusedLinkIsLoggedShortAndWithItsHiddenCharactersShown) {
  engine::DesktopPlatform platform;
  // The link is 536 bytes long, 36 before the run of a's, so it has to be shortened to stay under
  // the 320 checked below, while the full length is still reported.
  const std::string url = "https://example.com/\x1b[2J\u202eexe.txt\r\n" + std::string(500, 'a');
  EXPECT_FALSE(platform.openUrl(url));
  const auto warnings = lines(LogLevel::Warn);
  ASSERT_THAT(warnings, SizeIs(1));
  const std::string& line = warnings[0];
  EXPECT_LT(line.size(), 320u) << line;
  EXPECT_NE(line.find("https://example.com/\\x1b[2J\\u202eexe.txt\\x0d\\x0a"), std::string::npos) << line;
  EXPECT_NE(line.find("(" + std::to_string(url.size()) + " bytes)"), std::string::npos) << line;
  // Read as unsigned, since the bytes of UTF-8 text from 0x80 up would be negative in a signed
  // char and fail the comparison.
  for (unsigned char c : line) EXPECT_TRUE(c >= 0x20 && c != 0x7f) << "raw control byte " << int(c);
  // Needs its own check: all bytes of this character lie above 0x7f, so the loop over control
  // bytes lets them pass.
  EXPECT_EQ(line.find("\u202e"), std::string::npos) << "raw override character in the log";
}

TEST_F(DesktopPlatform, AMissingOpenerIsReportedNotFatal) {
  fs::create_directories(dir_ / "empty");
  // PATH now holds one empty folder, so neither the script nor an installed xdg-open can be found.
  usePath((dir_ / "empty").string());
  engine::DesktopPlatform platform;
  EXPECT_FALSE(platform.openUrl("https://example.com"));
  EXPECT_THAT(lines(LogLevel::Warn), SizeIs(1));
}

TEST_F(DesktopPlatform, FinishedOpenersAreReaped) {
  // Rewriting the file in place keeps the execute permission that SetUp gave it.
  std::ofstream(opener_, std::ios::trunc) << "#!/bin/sh\nexit 0\n";
  engine::DesktopPlatform platform;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(platform.openUrl("https://example.com/" + std::to_string(i)));
  // The platform is still alive here, so the children must be collected while it runs and not just
  // when it is destroyed. The count covers every child of this process.
  EXPECT_TRUE(waitFor([] { return zombieChildren() == 0; }, 5000ms)) << zombieChildren() << " zombies left";
}

TEST_F(DesktopPlatform, ScreenSaverFollowsTheSettingOnceVideoRuns) {
  // Recorded before video exists: nothing to call yet.
  engine::DesktopPlatform platform;
  platform.setScreenNeverSleeps(true);
  EXPECT_TRUE(platform.screenNeverSleeps());
  platform.setScreenNeverSleeps(false);

  // SDL counts its starts, so with video already running the init below would keep the driver in
  // use and never choose the dummy one.
  if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "another test left SDL video running";
  const char* old = std::getenv("SDL_VIDEODRIVER");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  // The dummy driver needs no display. The variable is put back right after the init and before
  // the assertion, which can leave the test early.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  const bool up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (saved)
    setenv("SDL_VIDEODRIVER", saved->c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
  ASSERT_TRUE(up) << SDL_GetError();

  platform.videoStarted();  // SDL blocked the screen saver on its own; the setting wins
  // The last value set before video started was false, so the screen saver must be allowed again.
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  // Goes through both directions, on to off and off to on, with the SDL state checked after each
  // call.
  for (bool on : {true, false, true}) {
    platform.setScreenNeverSleeps(on);
    EXPECT_EQ(SDL_IsScreenSaverEnabled(), !on) << "never sleeps: " << on;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
