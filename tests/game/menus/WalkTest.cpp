// The headless walk of a first launch from the splash to the first GT level,
// run the way a person runs it: the stuntline command with the script file.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/HeadlessRunner.h"
#include "tests/support/Harness.h"

TEST(Walk, FreshStartReachesLevelOneThroughTheTutorial) {
  testkit::TempDir data;
  app::AppOptions o;
  o.headless = true;
  o.dataDir = data.path();
  o.assetDir = STUNTLINE_SOURCE_DIR "/assets";
  o.script = STUNTLINE_SOURCE_DIR "/tests/data/walk_to_level1.script";
  o.dumpState = (data.path() / "state.json").string();
  testkit::LogCapture log;  // the script's failed checks are error lines: each one fails this test
  ASSERT_EQ(app::runHeadless(o), 0);
  nlohmann::json dump;
  std::ifstream(o.dumpState) >> dump;
  EXPECT_EQ(dump["activeScene"], "LevelsScene");
  EXPECT_EQ(dump["keys"]["TutStates"]["value"], 6);
  EXPECT_EQ(dump["keys"]["SelectedLevel"]["value"], 0);
  EXPECT_EQ(dump["keys"]["vehical"]["value"], 0);
  EXPECT_EQ(dump["keys"]["earn"]["value"], 500);
}
