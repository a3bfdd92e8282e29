// The real windowed loop under whatever video driver the run has (the offscreen
// one in the test run): memory stays flat over hundreds of frames, because the
// window never lets the GL driver queue more than two of them; and the first
// picture it shows is the start scene's, not the empty one of the frame that loads it; an app
// that cannot be made (made while the window opens) stops the run with its reason; gamepads
// are started once the first frame is shown.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/WindowedRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "tests/support/Harness.h"

namespace {

long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

TEST(WindowedLoop, MemoryStaysFlatOverHundredsOfFrames) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine, so resident size says nothing here";
#endif
  testkit::LogCapture log;
  app::AppOptions o;
  o.memoryStore = true;
  o.width = 320;
  o.height = 180;
  o.fpsCap = 1000;  // as fast as the machine goes: the frames in flight are what is under test
  int frames = 0;
  long settled = 0, last = 0;
  int code = app::runWindowed(o, [&](engine::Runtime&) {
    ++frames;
    if (frames == 60) settled = residentBytes();
    last = residentBytes();
    return frames < 460;
  });
  if (code == 3) GTEST_SKIP() << "no window or OpenGL 3.3 context here";
  ASSERT_EQ(code, 0);
  ASSERT_EQ(frames, 460);
  EXPECT_LT(last - settled, 24l << 20) << "resident memory grew from " << (settled >> 20) << " MB to " << (last >> 20)
                                       << " MB over 400 frames";
}

TEST(WindowedLoop, TheFirstPictureShownIsTheStartScenes) {
  // The window says so in an info line; the test run keeps only warnings otherwise.
  struct InfoLines {
    InfoLines() { engine::setLogLevel(engine::LogLevel::Info); }
    ~InfoLines() { engine::setLogLevel(engine::LogLevel::Warn); }
  } info;
  testkit::LogCapture log;
  app::AppOptions o;
  o.memoryStore = true;
  o.width = 320;
  o.height = 180;
  int frames = 0;
  int code = app::runWindowed(o, [&](engine::Runtime&) { return ++frames < 3; });
  if (code == 3) GTEST_SKIP() << "no window or OpenGL 3.3 context here";
  ASSERT_EQ(code, 0);
  EXPECT_TRUE(log.contains("window: first frame on screen (\"Splash\")"));
  EXPECT_FALSE(log.contains("window: first frame on screen (\"\")"));
}

// Gamepads and sensors start after the first frame, not never.
TEST(WindowedLoop, GamepadsAreListenedToOnceTheGameIsOnScreen) {
  app::AppOptions o;
  o.memoryStore = true;
  o.width = 320;
  o.height = 180;
  int frames = 0;
  bool pads = false;
  int code = app::runWindowed(o, [&](engine::Runtime&) {
    pads = SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
    return ++frames < 3;
  });
  if (code == 3) GTEST_SKIP() << "no window or OpenGL 3.3 context here";
  ASSERT_EQ(code, 0);
  EXPECT_TRUE(pads);
}

TEST(WindowedLoop, AnAppThatCannotBeMadeStopsTheRunWithItsReason) {
  testkit::TempDir t;
  const auto held = t.path() / "held";
  testkit::HarnessOptions h;
  h.startScene = "Main";
  h.dataDir = held;
  h.ads = "off";
  testkit::Harness holder(h);  // this process's copy holds that save
  struct Case {
    const char* what;
    std::string scene;
    std::filesystem::path dataDir;
    const char* reason;
  };
  const Case cases[] = {
      {"a save another copy plays", "", held, "another copy of the game"},
      {"an unknown start scene", "Nowhere", t.path() / "fresh", "unknown start scene \"Nowhere\""},
  };
  // The window asks a person about a held save; with no display its box cannot open and the copy quits.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const bool noDisplay = driver && std::string(driver) == "offscreen";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.dataDir == held && !noDisplay) continue;
    app::AppOptions o;
    o.startScene = c.scene;
    o.dataDir = c.dataDir;
    o.width = 320;
    o.height = 180;
    int frames = 0;
    testing::internal::CaptureStderr();
    const int code = app::runWindowed(o, [&](engine::Runtime&) { return ++frames < 2; });
    const std::string err = testing::internal::GetCapturedStderr();
    if (code == 3) GTEST_SKIP() << "no window or OpenGL 3.3 context here";
    EXPECT_EQ(code, 2);
    EXPECT_EQ(frames, 0) << "no frame of a game that did not start";
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
  }
}

}  // namespace
