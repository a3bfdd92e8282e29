// Walks through the game as a person plays it: the real stuntline command,
// headless, a fresh data folder and a script of taps, and afterwards the state
// dump read as the player's save. The level scenes drive themselves
// (--autopilot); everything else is the script's doing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/Harness.h"
#include "tests/support/RunBinary.h"

namespace {
namespace fs = std::filesystem;

// The coin bonus of GT level 1 by stars, and the stars a run time earns.
int levelOneBonus(int stars) { return stars == 3 ? 1275 : stars == 2 ? 850 : stars == 1 ? 425 : 0; }
int starsFor(double seconds) { return seconds < 10 ? 0 : seconds < 50 ? 3 : seconds < 90 ? 2 : 1; }

// The log without its chatter: what a failed walk needs to show.
std::string problems(const std::string& err) {
  std::istringstream in(err);
  std::string line, out;
  while (std::getline(in, line))
    if (line.rfind("[info]", 0) != 0) out += line + "\n";
  return out;
}

class Walk {
 public:
  // One run from a fresh data folder; the dump it wrote, or null after a failure the test reports.
  nlohmann::json run(const std::string& name, const std::string& script, std::vector<std::string> args,
                     int expectedExit = 0) {
    const fs::path folder = dir_.path() / name;
    fs::create_directories(folder);
    std::ofstream(folder / "walk.script") << script;
    const fs::path dump = folder / "state.json";
    args.insert(args.end(), {"--headless", "--data-dir", (folder / "data").string(), "--script",
                             (folder / "walk.script").string(), "--dump-state", dump.string()});
    const testkit::RunResult r = testkit::runStuntline(args);
    EXPECT_FALSE(r.timedOut) << name;
    EXPECT_EQ(r.code, expectedExit) << name << ":\n" << problems(r.err);
    nlohmann::json j;
    if (std::ifstream in(dump); in) j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || j.is_null()) ADD_FAILURE() << name << ": no state dump";
    return j;
  }

 private:
  testkit::TempDir dir_;
};

std::string file(const char* path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int key(const nlohmann::json& dump, const char* k) { return dump["keys"][k]["value"].get<int>(); }

// A returning player straight into GT level 1 (no tutorial, no menus and their ads).
const std::string kReturningPlayer =
    "0 set-key TutStates 16\n"
    "0 set-key SelectedLevel 0\n"
    "0 set-key vehical 0\n"
    "0 set-key earn 100\n";
const std::vector<std::string> kLevelOne = {"--autopilot", "--scene", "LevelsScene"};

// When the claim panel of that level opens, in run time: the level's timer starts with the
// scene and stops 0.5 s after the finish line, and the panel follows 2 s later.
double claimPanelOpensAt(Walk& walk, const std::string& ads) {
  std::vector<std::string> args = kLevelOne;
  args.insert(args.end(), {"--ads", ads});
  auto early = args, late = args;
  early.insert(early.end(), {"--seconds", "8"});
  late.insert(late.end(), {"--seconds", "240"});
  const nlohmann::json driving = walk.run("timer-" + ads, kReturningPlayer, early);
  const nlohmann::json finished = walk.run("finish-" + ads, kReturningPlayer, late);
  if (driving.is_null() || finished.is_null()) return -1;
  const double start = driving["time"].get<double>() - driving["level"]["runTime"].get<double>();
  const double run = finished["level"]["runTime"].get<double>();
  EXPECT_LT(run, 230) << "the autopilot did not finish GT level 1";
  return start + run + 2.0;
}

std::string at(double t, const std::string& step) { return std::to_string(t) + " " + step + "\n"; }
}  // namespace

TEST(Acceptance, AFirstRunFollowsTheTutorialIntoLevelOneAndIsPaidForIt) {
  Walk walk;
  const std::string script = file(STUNTLINE_SOURCE_DIR "/tests/data/walk_to_level1.script") +
                             "110 expect-active onClaimActiveButtons\n"
                             "110 expect-key Unlock 1\n"
                             "110 expect-key TutStates 9\n";
  const nlohmann::json d = walk.run("first-run", script, {"--autopilot", "--seconds", "111"});
  ASSERT_FALSE(d.is_null());
  EXPECT_EQ(d["activeScene"], "LevelsScene");
  ASSERT_TRUE(d["level"]["resultShown"].get<bool>()) << "the autopilot finished, claimed and reached the result";
  const double runTime = d["level"]["runTime"].get<double>();
  const int stars = starsFor(runTime);
  EXPECT_GE(stars, 1) << runTime << " s";
  EXPECT_EQ(key(d, "Unlock"), 1);
  EXPECT_EQ(d["level"]["unlock"], 1);
  EXPECT_EQ(key(d, "LevelStar1"), stars);
  EXPECT_EQ(d["level"]["starsWritten"], stars);
  EXPECT_EQ(key(d, "TotalStars"), stars);
  // The first run's 500 coins, then the level's pay: ten a pickup and the star bonus.
  const int reward = 10 * d["level"]["coinsPicked"].get<int>() + levelOneBonus(stars);
  EXPECT_EQ(d["level"]["coinReward"].get<int>(), reward);
  EXPECT_EQ(key(d, "earn"), 500 + reward);
  // 6 at the level's start, 7 on the pedal, 8 on the nitro press, 9 on "Claim".
  EXPECT_EQ(key(d, "TutStates"), 9);
}

TEST(Acceptance, AfterTheFirstLevelTheUpgradeTourRunsToItsEnd) {
  Walk walk;
  const std::string script = file(STUNTLINE_SOURCE_DIR "/tests/data/walk_to_level1.script") +
                             file(STUNTLINE_SOURCE_DIR "/tests/data/upgrade_tour.script");
  const nlohmann::json d = walk.run("tour", script, {"--autopilot", "--seconds", "120"});
  ASSERT_FALSE(d.is_null());
  EXPECT_EQ(d["activeScene"], "Main");
  EXPECT_EQ(key(d, "TutStates"), 16);
  EXPECT_EQ(key(d, "speedCount00"), 1);
  EXPECT_EQ(key(d, "steeringCount00"), 1);
  // The level paid more than the tour's two purchases (300 and 500) take.
  EXPECT_GE(key(d, "earn"), 0);
}

TEST(Acceptance, GaragePurchasesAndPaintDriveTheNextLevel) {
  Walk walk;
  // The same walk with and without the purchases and the paint: to the first GT level, driven to its result.
  const std::string bought = file(STUNTLINE_SOURCE_DIR "/tests/data/garage_upgrade.script");
  const std::string plain =
      "0.0 set-key Score 0\n0.0 set-key earn 2000\n0.0 set-key TutStates 16\n"
      "4.4 press Play\n5.2 press nextbtn\n8.6 press GTMode\n13.0 press Level1\n16.2 expect-scene LevelsScene\n";
  const std::vector<std::string> args = {"--autopilot", "--seconds", "120", "--dump-objects", "Sparrow"};
  const nlohmann::json up = walk.run("bought", bought, args);
  const nlohmann::json base = walk.run("plain", plain, args);
  ASSERT_FALSE(up.is_null());
  ASSERT_FALSE(base.is_null());
  ASSERT_TRUE(up["objects"]["Sparrow"].contains("car"));
  EXPECT_EQ(key(up, "earn"), 2000 - 1300 + up["level"]["coinReward"].get<int>()) << "300 + 500 + 500 spent";
  EXPECT_EQ(up["keys"]["CarColor0"]["value"], "#E53935");
  EXPECT_EQ(up["objects"]["Sparrow"]["paint"], "#E53935") << "the level's car wears the paint";
  EXPECT_NE(base["objects"]["Sparrow"]["paint"], "#E53935");
  EXPECT_FLOAT_EQ(up["objects"]["Sparrow"]["car"]["maxSpeedKmh"].get<float>(), 120.0f);
  EXPECT_FLOAT_EQ(base["objects"]["Sparrow"]["car"]["maxSpeedKmh"].get<float>(), 100.0f);
  EXPECT_EQ(key(up, "Nitro0"), 185);
  ASSERT_TRUE(up["level"]["resultShown"].get<bool>());
  ASSERT_TRUE(base["level"]["resultShown"].get<bool>());
  EXPECT_LT(up["level"]["runTime"].get<double>(), base["level"]["runTime"].get<double>())
      << "the faster car finishes the same level sooner";
}

TEST(Acceptance, ClaimTwiceDoublesThePayWhenTheAdIsWatchedAndClaimPaysOnceWhenNoneFills) {
  Walk walk;
  {
    SCOPED_TRACE("--ads always");
    const double c = claimPanelOpensAt(walk, "always");
    ASSERT_GT(c, 0);
    // The claim panel's interstitial covers it (so the autopilot waits); closed once its X shows.
    const double x = c + 6;
    const std::string script =
        kReturningPlayer + at(c - 0.3, "expect-inactive completePanel") + at(c + 0.2, "expect-active completePanel") +
        at(x - 0.1, "expect-active AdInterstitial") + at(x, "press AdClose") + at(x + 0.1, "press Claim*2") +
        at(x + 0.3, "expect-active adLoadingCanvas") + at(x + 4, "expect-active AdRewarded") +
        at(x + 10, "expect-key earn 100") + at(x + 25, "expect-active onClaimActiveButtons");
    std::vector<std::string> args = kLevelOne;
    args.insert(args.end(), {"--ads", "always"});
    const nlohmann::json d = walk.run("claim-twice", script, args);
    ASSERT_FALSE(d.is_null());
    const int reward =
        10 * d["level"]["coinsPicked"].get<int>() + levelOneBonus(starsFor(d["level"]["runTime"].get<double>()));
    EXPECT_EQ(key(d, "earn"), 100 + 2 * reward);
    EXPECT_EQ(d["level"]["coinReward"].get<int>(), 2 * reward);
  }
  {
    SCOPED_TRACE("--ads no-fill");
    const double c = claimPanelOpensAt(walk, "no-fill");
    ASSERT_GT(c, 0);
    // Pressed before the autopilot would claim; the loading overlay then covers the panel for 8 s.
    const double p = c + 0.2;
    const std::string script = kReturningPlayer + at(p, "press Claim*2") +
                               at(p + 7.8, "expect-active adLoadingCanvas") +
                               at(p + 8.2, "expect-inactive adLoadingCanvas") + at(p + 8.2, "expect-key earn 100") +
                               at(p + 8.2, "expect-active completePanel") + at(p + 8.3, "press Claim") +
                               at(p + 12, "expect-active onClaimActiveButtons");
    std::vector<std::string> args = kLevelOne;
    args.insert(args.end(), {"--ads", "no-fill"});
    const nlohmann::json d = walk.run("claim-no-fill", script, args);
    ASSERT_FALSE(d.is_null());
    const int reward =
        10 * d["level"]["coinsPicked"].get<int>() + levelOneBonus(starsFor(d["level"]["runTime"].get<double>()));
    EXPECT_EQ(key(d, "earn"), 100 + reward);
    EXPECT_EQ(d["level"]["coinReward"].get<int>(), reward);
  }
}
