// A replay played in the real windowed loop (whatever video driver the run has; offscreen in
// CI) at a frame cap far from the recording's 60 frames a second ends as recorded: the
// window's frame rate decides when frames are shown, never how long they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/ReplayCommand.h"
#include "game/replay/ReplayRecorder.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"

using namespace game;

TEST(ReplayWindow, PlaysARunRecordedAtSixtyFramesToTheSameEndAtTwentyFourAndAtAHundredAndTwenty) {
  testkit::TempDir dir;
  const auto file = dir.path() / "run.replay";
  std::string recorded;
  {
    testkit::Harness t(testkit::HarnessOptions{"ModeSelection", {}, {}, {}, "off"});
    t.prefs().set(keys::TutStates, 16);
    t.rt().loadScene("LevelsScene");
    t.frames(1);
    t.seconds(3.2);
    t.hold("accelarator");
    t.seconds(0.8);
    t.hold("left");
    t.seconds(0.3);
    t.release("left");
    t.seconds(0.4);
    t.rt().loadScene("Main");
    t.frames(1);
    recorded = replay::ReplayRecorder::of(t.rt()).lastBytes().value_or("");
  }
  ASSERT_FALSE(recorded.empty());
  std::ofstream(file, std::ios::binary) << recorded;
  std::string error;
  const auto rec = replay::decode(recorded, error);
  ASSERT_TRUE(rec) << error;

  for (double cap : {24.0, 120.0}) {
    SCOPED_TRACE("frame cap " + std::to_string(cap));
    app::AppOptions o;
    o.fpsCap = cap;
    o.width = 320;
    o.height = 180;
    o.dumpState = (dir.path() / "end.json").string();
    std::filesystem::remove(o.dumpState);
    const int code = app::runReplayWindowed(o, file.string());
    if (code == 3) GTEST_SKIP() << "no window or OpenGL 3.3 context here";
    ASSERT_EQ(code, 0);
    nlohmann::json end;
    std::ifstream(o.dumpState) >> end;
    ASSERT_TRUE(end.contains("level")) << end.dump();
    EXPECT_EQ(end["level"]["runTime"].get<float>(), rec->result["runTime"].get<float>());
    EXPECT_EQ(end["level"]["coinsPicked"], rec->result["coinsPicked"]);
    EXPECT_GT(rec->result["runTime"].get<float>(), 4.0f);
  }
}
