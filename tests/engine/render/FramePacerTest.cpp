// The frame pacer's deadlines on a hand-driven clock: a steady cap, a slow
// frame, a clock that jumps either way, a vsync that does not wait, hidden
// windows, and rates that must never become a busy loop.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/render/FramePacer.h"
#include "tests/support/Harness.h"

namespace engine {
namespace {

struct FakeClock {
  double t = 100.0;
  std::vector<double> sleeps;
  FramePacer::Clock clock() {
    return {[this] { return t; },
            [this](double s) {
              sleeps.push_back(s);
              t += s;
            }};
  }
};

TEST(FramePacer, SleepsToEachDeadlineAndHoldsTheAverageRate) {
  FakeClock c;
  FramePacer p(c.clock());
  p.setRate(50);
  p.endFrame();  // the first frame sets the beat
  // Frames of 4 ms, then of 15 ms: each sleeps the rest of its 20 ms.
  for (double work : {0.004, 0.004, 0.015, 0.015}) {
    c.t += work;
    EXPECT_NEAR(p.endFrame(), 0.020 - work, 1e-9);
  }
  // A sleep that overran by 3 ms is taken back from the next frame, so the rate stays 50 fps.
  c.t += 0.003 + 0.004;
  EXPECT_NEAR(p.endFrame(), 0.020 - 0.007, 1e-9);
  double before = c.t;
  for (int i = 0; i < 50; ++i) {
    c.t += 0.002;
    p.endFrame();
  }
  EXPECT_NEAR(c.t - before, 1.0, 1e-6);
}

TEST(FramePacer, ASlowFrameOrAClockJumpNeverCausesABurstOrALongSleep) {
  struct Case {
    const char* what;
    double jump;  // added to the clock between two frames
  };
  for (const Case& k : {Case{"slow frame", 0.25}, Case{"clock leapt ahead", 3600.0}, Case{"clock went back", -5.0},
                        Case{"clock went far back", -3600.0}}) {
    SCOPED_TRACE(k.what);
    FakeClock c;
    FramePacer p(c.clock());
    p.setRate(60);
    p.endFrame();
    c.t += 0.001;
    p.endFrame();
    c.t += k.jump;
    double slept = p.endFrame();
    EXPECT_GE(slept, 0.0);
    EXPECT_LE(slept, p.period() + 1e-9);
    // Afterwards the beat is a plain 60 fps from the new time: no catch-up frames at zero sleep.
    for (int i = 0; i < 5; ++i) {
      c.t += 0.002;
      EXPECT_NEAR(p.endFrame(), p.period() - 0.002, 1e-6);
    }
  }
}

TEST(FramePacer, InvalidRatesFallBackToTheDefaultInsteadOfABusyLoop) {
  testkit::LogCapture log;
  for (double hz : {0.0, -30.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e9, 4.0}) {
    SCOPED_TRACE(hz);
    EXPECT_FALSE(FramePacer::validRate(hz));
    FakeClock c;
    FramePacer p(c.clock());
    p.setRate(hz);
    EXPECT_EQ(p.rate(), FramePacer::kDefaultHz);
    p.endFrame();
    c.t += 0.001;
    EXPECT_NEAR(p.endFrame(), 1.0 / FramePacer::kDefaultHz - 0.001, 1e-9);
  }
  EXPECT_TRUE(log.contains("outside"));
  for (double hz : {5.0, 30.0, 144.0, 1000.0}) EXPECT_TRUE(FramePacer::validRate(hz)) << hz;
}

TEST(FramePacer, TrustsAVsyncThatWaitsAndCapsOneThatDoesNot) {
  {
    FakeClock c;
    FramePacer p(c.clock());
    p.setRate(60);
    p.setVsync(true);
    for (int i = 0; i < 120; ++i) {
      c.t += 1.0 / 60;  // the swap waited for the display
      EXPECT_EQ(p.endFrame(), 0.0);
    }
    EXPECT_TRUE(p.vsyncTrusted());
    // An unchanged picture is not presented: nothing waited on the display, so the cap does.
    c.t += 0.001;
    EXPECT_NEAR(p.endFrame(false, false), 1.0 / 60 - 0.001, 1e-9);
  }
  {
    testkit::LogCapture log;
    FakeClock c;
    FramePacer p(c.clock());
    p.setRate(60);
    p.setVsync(true);
    for (int i = 0; i < 40; ++i) {
      c.t += 0.001;  // a virtual display: the swap returns at once
      p.endFrame();
    }
    EXPECT_FALSE(p.vsyncTrusted());
    c.t += 0.001;
    EXPECT_NEAR(p.endFrame(), 1.0 / 60 - 0.001, 1e-9);
  }
}

TEST(FramePacer, AHiddenWindowTicksSlowly) {
  FakeClock c;
  FramePacer p(c.clock());
  p.setRate(240);
  p.setVsync(true);
  p.endFrame(true);
  for (int i = 0; i < 10; ++i) {
    c.t += 0.0005;
    EXPECT_NEAR(p.endFrame(true), 1.0 / FramePacer::kHiddenHz - 0.0005, 1e-9);
  }
}

}  // namespace
}  // namespace engine
