// The game services from the command line: a scripted headless run leaves its
// reports in the services file, and the services options are checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "engine/sdk/services/LocalGameServices.h"
#include "game/services/ServicesSettings.h"
#include "tests/support/Harness.h"
#include "tests/support/RunBinary.h"

namespace {
using Result = testkit::ShellResult;
// The result carries the program's exit code and the text it printed.
Result run(const std::string& args) { return testkit::runStuntlineShell(args); }
}  // namespace

// Runs the same script three times on one data folder: online, signed out, then with reports
// refused. The order matters, because the last run relies on what the first one saved.
TEST(ServicesCli, AScriptedRunLeavesItsReportsInTheServicesFile) {
  testkit::TempDir d;
  // Each line of the script is a time in seconds, a command and its arguments. Unlocking numbers 2
  // and 8 is what makes the screen read 2 / 23. The temporary stream closes the file before the
  // program is started.
  std::ofstream(d.path() / "report.script")
      << "1.0 post-score 1200\n1.0 unlock-achievement 2\n1.0 unlock-achievement 8\n"
         "1.5 press Achievement\n2.0 expect-active ServicesAchievements\n"
         "2.0 expect-text ServicesUnlockedCount 2 / 23 unlocked\n";
  // The services' answers are info lines: the terminal shows them when asked.
  const std::string common = " --headless --scene Main --log-level info --data-dir " + d.path().string();
  Result r = run(common + " --services online --script " + (d.path() / "report.script").string());
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("Score post Success"), std::string::npos) << r.out;

  engine::Runtime rt;
  engine::LocalGameServicesOptions o;
  o.dataDir = d.path();
  const auto settings = game::ServicesSettings::defaults();
  // Opens the same data folder from the test once the program has exited, so the checks see what
  // was really saved and not just what was printed.
  engine::LocalGameServices saved(rt, settings.catalogue(), o);
  const auto scores = saved.recentScores(settings.leaderboardId);
  // Stops here if the score is missing, since the next line reads scores[0].
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].score, 1200);
  EXPECT_EQ(saved.achievementRecords().size(), 2u);

  // Signed out and refused runs keep nothing more.
  Result offline = run(common + " --services offline --script " + (d.path() / "report.script").string());
  EXPECT_NE(offline.code, 0) << "signed out, the achievements screen never opens\n" << offline.out;
  EXPECT_EQ(offline.out.find("Score post"), std::string::npos) << offline.out;
  // Nothing new is accepted in this run, yet expect-text still finds 2 / 23 because the unlocks of
  // the first run are in the folder. That is why it exits with 0.
  Result refused = run(common + " --services reject --script " + (d.path() / "report.script").string());
  EXPECT_EQ(refused.code, 0) << "signed in, the screen shows what was kept before\n" << refused.out;
  EXPECT_NE(refused.out.find("Score post Failed"), std::string::npos) << refused.out;
  // The script asked for 1200 to be posted in all three runs, and only the first post was kept.
  EXPECT_EQ(saved.recentScores(settings.leaderboardId).size(), 1u);
}

TEST(ServicesCli, BadServicesInputGetsAClearMessage) {
  testkit::TempDir d;
  // 24 is one past the last achievement, and "lots" is not a number. Both are reported with the
  // script's name and line.
  std::ofstream(d.path() / "bad.script") << "1.0 unlock-achievement 24\n";
  std::ofstream(d.path() / "worse.script") << "1.0 post-score lots\n";
  // The fields are std::string rather than const char* because the arguments are built from
  // temporary paths.
  struct Case {
    std::string args, says;
  };
  const Case cases[] = {
      {"--services sometimes", "--services"},
      {"--script " + (d.path() / "bad.script").string(), "bad.script:1: expected an achievement number 1 to 23"},
      {"--script " + (d.path() / "worse.script").string(), "worse.script:1: expected a score of 0 or more"},
  };
  for (const Case& c : cases) {
    Result r = run("--headless --scene Main --data-dir " + d.path().string() + " " + c.args);
    EXPECT_NE(r.code, 0) << c.args;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
  // None of the three bad runs may leave a services file behind, so the input has to be refused
  // before the file is created.
  EXPECT_FALSE(std::filesystem::exists(d.path() / "services.db"));
}
