// The game-services manager on the local platform: what a finished level
// reports, silence while signed out, refused reports, the platform's file
// (kept, damaged, apart from the saved game), answers that arrive late, and
// the leaderboard and achievement screens with the unlock toast.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/input/Input.h"
#include "engine/sdk/services/LocalGameServices.h"
#include "engine/sdk/services/ServicesScreens.h"
#include "engine/ui/UiRouter.h"
#include "game/services/ServicesSettings.h"
#include "game/services/ZephManager.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"

namespace {
namespace fs = std::filesystem;
using engine::LocalGameServices;
using engine::LocalGameServicesOptions;
using testkit::Harness;
using testkit::HarnessOptions;
using testkit::TempDir;
namespace keys = game::keys;

// A menu run on the local platform; `local` points at it once the harness is up.
struct LocalRun {
  // Opens a harness on dir and returns once the first sign-in has been given its chance to answer.
  // The seed callback fills the saved game before the run. The o.dataDir set here replaces
  // whatever the caller put in the options.
  explicit LocalRun(const fs::path& dir, LocalGameServicesOptions o = {}, std::function<void(game::Prefs)> seed = {}) {
    engine::setLogLevel(engine::LogLevel::Info);  // the manager reports its answers as info lines
    o.dataDir = dir;
    HarnessOptions h{"Main", dir, std::move(seed)};
    // The lambda keeps its own copy of the options but captures this, so a LocalRun must stay at
    // the address where it was built. The service is owned by the shared_ptr it returns; local is
    // only a borrowed look at it.
    h.services = [this, o](engine::Runtime& rt) {
      auto s = std::make_shared<LocalGameServices>(rt, game::servicesSettings(rt).catalogue(), o);
      local = s.get();
      return s;
    };
    harness = std::make_unique<Harness>(h);
    harness->frames(2);  // the manager starts and asks to sign in
    settle();
  }
  // Lets the platform's thread finish and its answers run on the main thread.
  void settle() {
    // The order matters: waitIdle lets the worker finish and queue its answers, and the frame
    // after it runs them. A frame taken first would find nothing to run, and the checks that
    // follow would see the state before the answer.
    local->waitIdle();
    harness->frames(1);
  }
  game::ZephManager& zeph() { return *game::ZephManager::Instance(); }
  // Turns the stored records back into the 1-based numbers the test tables use: the record whose
  // id sits at list[7] comes out as 8. A record without an unlock time is left out.
  std::set<int> unlocked() {
    std::set<int> out;
    const auto& list = game::servicesSettings(harness->rt()).achievements;
    for (const auto& r : local->achievementRecords())
      for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == r.id && r.unlockedAt > 0) out.insert(int(i) + 1);
    return out;
  }
  // recentScores gives the newest first, so inserting each one at the front turns the list into
  // posting order: 1600, 900 comes back as 900, 1600.
  std::vector<long long> posted() {
    std::vector<long long> out;
    for (const auto& s : local->recentScores(game::servicesSettings(harness->rt()).leaderboardId))
      out.insert(out.begin(), s.score);
    return out;
  }
  // One level completion as the level reports it: totals before the level, stars after.
  void complete(int score, int level, int level1, int stars) {
    // All three reports go out before the single settle, so their answers are handled together, as
    // they would be at the end of a real level.
    zeph().reportCompletionScore(score);
    zeph().reportCompletionLevels(level, level1);
    zeph().reportCompletionStars(stars);
    settle();
  }
  ~LocalRun() {
    // The harness goes first, while the log level is still Info. Its service goes with it, so
    // local must not be used after this point.
    harness.reset();
    engine::setLogLevel(engine::LogLevel::Warn);
  }
  std::unique_ptr<Harness> harness;
  // Not owned. Set by the services factory while the harness is being built, and valid for as long
  // as the harness lives.
  LocalGameServices* local = nullptr;
};

// Reads the bytes as they are, with no newline translation, so two reads can be compared for
// equality. A file that cannot be opened gives an empty string, the same as an empty file.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TEST(Services, ACompletionReportsOnTheTotalsItFinds) {
  // The four numbers go to complete() unchanged. The set holds 1-based achievement numbers, as
  // unlocked() returns them.
  struct Case {
    const char* what;
    int score, level, level1, stars;
    std::set<int> unlocked;
  };
  // The rows pin down ranges, not just thresholds. 1200 gives 02 and 08, yet 10000 gives 02 alone;
  // 19 stars give 04, yet 20 give 06 in its place. Level numbers count from zero, so 4 is a fifth
  // level and 14 a fifteenth.
  const Case cases[] = {
      {"score 1200 unlocks 02 and 08 together", 1200, 0, 0, 0, {2, 8}},
      {"score 99 unlocks nothing", 99, 0, 0, 9, {}},
      {"score 3500", 3500, 0, 0, 0, {2, 14}},
      {"score 5000", 5000, 0, 0, 0, {2, 21}},
      {"score 10000 is past every band but the first", 10000, 0, 0, 0, {2}},
      {"20 stars unlock 06, not 04", 0, 0, 0, 20, {6}},
      {"19 stars", 0, 0, 0, 19, {4}},
      {"75 stars", 0, 0, 0, 75, {6, 12, 16}},
      {"the other mode's fifth level counts too", 0, 2, 4, 0, {10}},
      {"both modes' last levels", 0, 14, 14, 0, {22, 23}},
      {"GT fifth", 0, 4, 0, 0, {9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets an empty directory and a new run; unlocks are stored on disk, so a shared one
    // would carry them from row to row.
    TempDir dir;
    LocalRun run(dir.path());
    run.complete(c.score, c.level, c.level1, c.stars);
    EXPECT_EQ(run.unlocked(), c.unlocked);
    // One post is expected per completion even when the score is 0, as in the rows that test stars
    // or levels.
    EXPECT_EQ(run.posted(), std::vector<long long>{c.score}) << "the leaderboard gets the total it was given";
    EXPECT_TRUE(run.harness->log().contains("Score post Success"));
  }
}

// The table above shows 1200 unlocking 08. Here the total goes from 900 to 1600 without ever being
// reported inside that band, so 08 stays locked and 02 is the one unlock.
TEST(Services, ATotalThatJumpsOverABandNeverUnlocksIt) {
  TempDir dir;
  LocalRun run(dir.path());
  run.complete(900, 0, 0, 0);
  run.complete(1600, 1, 0, 0);
  EXPECT_EQ(run.unlocked(), (std::set<int>{2}));
  EXPECT_EQ(run.posted(), (std::vector<long long>{900, 1600}));
  // Reported again on a later completion: still one unlock, with its first date.
  const auto first = run.local->achievementRecords();
  // A total of 1700 qualifies for 02 again. The record count and the first unlock time must both
  // stay as they were.
  run.complete(1700, 2, 0, 0);
  EXPECT_EQ(run.local->achievementRecords().size(), first.size());
  EXPECT_EQ(run.local->achievementRecords()[0].unlockedAt, first[0].unlockedAt);
}

// Two ways for a report to go nowhere: with sign-in failed the manager says nothing at all, and
// with sign-in good but reports refused it logs each failure. Neither may leave a record, a score
// or a toast.
TEST(Services, SignedOutOrRefusedNothingIsKept) {
  struct Case {
    LocalGameServicesOptions::SignIn signIn;
    bool reject;
    const char* logged;  // nullptr: not a word in the log
  };
  const Case cases[] = {
      {LocalGameServicesOptions::SignIn::Fail, false, nullptr},
      {LocalGameServicesOptions::SignIn::Succeed, true, "Score post Failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reject ? "reports refused" : "signed out");
    TempDir dir;
    LocalGameServicesOptions o;
    o.signIn = c.signIn;
    o.rejectReports = c.reject;
    LocalRun run(dir.path(), o);
    // These totals would unlock several achievements if accepted, 02 and 08 from the score and 09
    // and 10 from the levels, so the empty sets below mean something.
    run.complete(1200, 4, 4, 80);
    // Asked for by name so that the refused case has a known line to look for in the log, the one
    // for achievement 01.
    run.zeph().UnlockAchievment01();
    run.zeph().ShowLeaderboard();
    run.settle();
    EXPECT_TRUE(run.unlocked().empty());
    EXPECT_TRUE(run.posted().empty());
    EXPECT_EQ(engine::ServicesScreens::in(run.harness->rt()).toastsShowing(), 0);
    if (c.logged) {
      EXPECT_TRUE(run.harness->log().contains(c.logged));
      EXPECT_TRUE(run.harness->log().contains("achievement 01 report failed"));
      EXPECT_TRUE(run.harness->active("ServicesLeaderboard")) << "signed in, the screen still opens";
    } else {
      // Silence covers both outcomes, so every captured line is checked for success wording as
      // well as failure wording.
      for (const auto& line : run.harness->log().lines()) {
        EXPECT_EQ(line.find("Score post"), std::string::npos) << line;
        EXPECT_EQ(line.find("report succeeded"), std::string::npos) << line;
        EXPECT_EQ(line.find("report failed"), std::string::npos) << line;
      }
      EXPECT_FALSE(run.harness->active("ServicesLeaderboard"));
    }
  }
}

TEST(Services, ReportsLandInTheirOwnFileAndOutliveTheRun) {
  TempDir dir;
  {
    // The wallet value is seeded to give the saved game contents of its own beside the services
    // file.
    LocalRun run(dir.path(), {}, [](game::Prefs p) { p.set(keys::earn, 777); });
    run.complete(1200, 0, 0, 12);
  }  // the app ends right after the reports: they still land
  EXPECT_TRUE(fs::exists(dir.path() / "services.db"));
  // A bare runtime and a second service on the same directory: what it returns can only have come
  // from disk, since the first run and its memory are gone. It reads without signing in.
  engine::Runtime rt;
  LocalGameServicesOptions o;
  o.dataDir = dir.path();
  LocalGameServices again(rt, game::ServicesSettings::defaults().catalogue(), o);
  ASSERT_EQ(again.recentScores(std::string(game::ServicesSettings::defaults().leaderboardId)).size(), 1u);
  // 1200 points give 02 and 08, and 12 stars give 04, which makes three.
  EXPECT_EQ(again.achievementRecords().size(), 3u) << "02, 08 and 04";
  for (const auto& r : again.achievementRecords()) EXPECT_GT(r.unlockedAt, 0) << r.id;
}

TEST(Services, ADamagedFileIsMovedAsideAndTheSavedGameIsUntouched) {
  TempDir dir;
  {
    LocalRun run(dir.path(), {}, [](game::Prefs p) {
      p.set(keys::Score, 0);  // a returning player, so the wallet is kept
      p.set(keys::earn, 4321);
    });
  }
  const std::string junk = "this is no database, it lost its bytes somewhere";
  std::error_code ec;
  // These are SQLite's write-ahead log and shared-memory files. Left in place they could still
  // hold pages of the old database and blur what the damage test sees. The error_code overload
  // keeps a missing file from throwing.
  fs::remove(dir.path() / "services.db-wal", ec);
  fs::remove(dir.path() / "services.db-shm", ec);
  std::ofstream(dir.path() / "services.db", std::ios::binary | std::ios::trunc) << junk;
  // Taken after the first run has closed and before the service opens again, so any difference
  // later is the service's doing.
  const std::string prefsBefore = slurp(dir.path() / "prefs.db");

  testkit::LogCapture log;
  log.expectError("is damaged");
  {
    engine::Runtime rt;
    LocalGameServicesOptions o;
    o.dataDir = dir.path();
    const auto catalogue = game::ServicesSettings::defaults().catalogue();
    LocalGameServices local(rt, catalogue, o);
    // Sign-in has to be answered before the report below, because reports made while signed out
    // are dropped. waitIdle finishes the request and the tick delivers its answer.
    local.authenticate({});
    local.waitIdle();
    rt.tick();
    local.reportProgress(catalogue.achievements[4].id, 100, {});
    EXPECT_EQ(local.achievementRecords().size(), 1u) << "a fresh file takes reports";
  }
  EXPECT_TRUE(log.contains("is damaged"));
  std::vector<fs::path> aside;
  // The name continues after the prefix, so the directory is searched. rfind with position 0
  // matches only names that begin with the prefix, which leaves out the new services.db.
  for (auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind("services.db.damaged-", 0) == 0) aside.push_back(e.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(slurp(aside[0]), junk) << "moved aside byte for byte";
  EXPECT_EQ(slurp(dir.path() / "prefs.db"), prefsBefore) << "the saved game is not touched";
  // Opens the whole game on the directory once more to show the wallet still loads, not just that
  // the bytes match.
  Harness again(HarnessOptions{"Main", dir.path(), {}});
  EXPECT_EQ(again.prefs().get(keys::earn), 4321);
}

TEST(Services, AnAnswerAfterTheSceneChangedStillLandsAndShows) {
  TempDir dir;
  LocalGameServicesOptions o;
  // The delay keeps the answer from arriving before the scene change below. Without it the test
  // could pass with the menu still loaded.
  o.latencySeconds = 0.05;
  LocalRun run(dir.path(), o);
  run.zeph().UnlockAchievment07();
  run.harness->rt().loadScene("ModeSelection");
  run.harness->frames(1);  // the menu is gone before the platform answers
  ASSERT_EQ(run.harness->scene(), "ModeSelection");
  run.settle();
  EXPECT_EQ(run.unlocked(), (std::set<int>{7}));
  EXPECT_TRUE(run.harness->active("ServicesToast0"));
  // The list counts from zero, so achievement 07 is entry 6.
  EXPECT_EQ(run.harness->text("ServicesToast0Name"), game::servicesSettings(run.harness->rt()).achievements[6].name);
  EXPECT_TRUE(run.harness->log().contains("achievement 07 report succeeded"));
}

TEST(Services, ASignInThatNeverAnswersIsLoggedAndReportsStaySilent) {
  TempDir dir;
  LocalGameServicesOptions o;
  o.signIn = LocalGameServicesOptions::SignIn::NeverAnswer;
  LocalRun run(dir.path(), o);
  // Runs half a second past the configured limit, whatever that is set to, so the warning is due
  // by the time the log is read.
  run.harness->seconds(game::servicesSettings(run.harness->rt()).signInTimeoutSeconds + 0.5);
  EXPECT_TRUE(run.harness->log().contains("sign-in has not answered"));
  // A timed-out sign-in counts as signed out: the completion leaves no score behind.
  run.complete(1200, 0, 0, 0);
  EXPECT_TRUE(run.posted().empty());
}

// Walks through both screens as a player would: the empty board, the board with posts, the
// achievement list, then leaving by the close button and by Escape.
TEST(Services, TheScreensShowTheBoardAndEveryAchievement) {
  TempDir dir;
  LocalRun run(dir.path());
  auto& h = *run.harness;
  EXPECT_FALSE(h.active("ServicesLeaderboard"));
  h.press("LeaderBoard");
  run.settle();
  ASSERT_TRUE(h.active("ServicesLeaderboard"));
  EXPECT_EQ(h.text("ServicesBestScore"), "-");
  EXPECT_TRUE(h.active("ServicesLeaderboardEmpty"));
  h.press("ServicesClose");
  EXPECT_FALSE(h.active("ServicesLeaderboard"));

  // The best score is posted in the middle, so 1250 as the best cannot be confused with the first
  // or the latest post. Three posts fill rows 0 to 2, and row 3 must stay hidden.
  for (long long s : {300, 1250, 900}) run.zeph().postScore(s);
  // The first and last achievements, so an index that is off by one shows up at either end of the
  // list.
  run.zeph().UnlockAchievment01();
  run.zeph().UnlockAchievment23();
  run.settle();
  h.press("LeaderBoard");
  run.settle();
  EXPECT_EQ(h.text("ServicesBestScore"), "1250");
  EXPECT_EQ(h.text("ServicesPostCount"), "3 posts");
  EXPECT_EQ(h.text("ServicesRecent0Score"), "900") << "newest first";
  EXPECT_EQ(h.text("ServicesRecent2Score"), "300");
  EXPECT_FALSE(h.active("ServicesRecent3"));
  EXPECT_FALSE(h.active("ServicesLeaderboardEmpty"));

  // An open screen covers the menu: a tap on Play lands on the screen.
  engine::UiRouter router(h.rt());
  const glm::vec2 screen{1280, 720};
  auto* under = router.hitTest({640, 78}, screen);
  // Something has to be hit. An empty result would also not be Play, yet would not show that the
  // screen catches the tap.
  ASSERT_NE(under, nullptr);
  EXPECT_NE(under->name(), "Play");
  h.press("ServicesClose");

  h.press("Achievement");
  run.settle();
  ASSERT_TRUE(h.active("ServicesAchievements"));
  EXPECT_FALSE(h.active("ServicesLeaderboard"));
  EXPECT_EQ(h.text("ServicesUnlockedCount"), "2 / 23 unlocked");
  const auto& list = game::servicesSettings(h.rt()).achievements;
  for (int n = 1; n <= 23; ++n) {
    const std::string row = "ServicesAchievement" + std::to_string(n);
    EXPECT_EQ(h.text(row + "Name"), list[std::size_t(n - 1)].name);
    EXPECT_EQ(h.text(row + "Description"), list[std::size_t(n - 1)].description);
    const bool unlocked = n == 1 || n == 23;
    // The status of an unlocked row starts with this word and a line break, with more text after
    // it. Comparing against unlocked checks locked rows too: theirs must not start that way.
    EXPECT_EQ(h.text(row + "Status").rfind("UNLOCKED\n", 0) == 0, unlocked) << row;
  }
  h.press("ServicesAchievementsClose");
  EXPECT_FALSE(h.active("ServicesAchievements"));

  h.press("LeaderBoard");
  run.settle();
  ASSERT_TRUE(h.active("ServicesLeaderboard"));
  h.rt().service<engine::Input>()->setKey("Escape", true);
  h.frames(1);
  EXPECT_FALSE(h.active("ServicesLeaderboard")) << "Escape leaves the screen";
}

TEST(Services, TheToastShowsEachFirstUnlockAndNeverTakesATouch) {
  TempDir dir;
  LocalRun run(dir.path());
  auto& h = *run.harness;
  run.zeph().UnlockAchievment02();
  run.zeph().UnlockAchievment08();
  run.settle();
  EXPECT_TRUE(h.active("ServicesToast0"));
  EXPECT_TRUE(h.active("ServicesToast1"));
  engine::UiRouter router(h.rt());
  for (const auto& name : {"ServicesToast0", "ServicesToast1"}) {
    // Aims at the middle of each toast. Either nothing is hit or something that is not part of a
    // toast, so the controls beneath stay usable while it shows.
    const engine::Rect r = h.findAny(name)->getComponent<engine::RectTransform>()->canvasRect();
    auto* under = router.hitTest(r.center(), {1280, 720});
    EXPECT_TRUE(!under || under->name().rfind("ServicesToast", 0) != 0) << name << " took the touch";
  }
  h.seconds(engine::ServicesScreens::kToastSeconds + 0.1);
  EXPECT_EQ(engine::ServicesScreens::in(h.rt()).toastsShowing(), 0);
  // The earlier toast has run out by now, so a count of zero shows that the repeat raised none.
  run.zeph().UnlockAchievment02();
  run.settle();
  EXPECT_EQ(engine::ServicesScreens::in(h.rt()).toastsShowing(), 0) << "an unlocked achievement toasts once";

  // More unlocks than places: the rest wait their turn.
  run.zeph().UnlockAchievment05();
  run.zeph().UnlockAchievment07();
  run.zeph().UnlockAchievment11();
  run.zeph().UnlockAchievment13();
  run.zeph().UnlockAchievment15();
  run.settle();
  EXPECT_EQ(engine::ServicesScreens::in(h.rt()).toastsShowing(), engine::ServicesScreens::kMaxToasts);
  h.seconds(engine::ServicesScreens::kToastSeconds + 0.1);
  // Five unlocks were queued and two are left after the first batch, which fits three places. A
  // change to kMaxToasts means changing the number of unlocks here or this figure.
  EXPECT_EQ(engine::ServicesScreens::in(h.rt()).toastsShowing(), 2);
}

// Whether a row's middle lies inside its list's viewport, where a player sees it.
bool inView(Harness& h, const std::string& row, const std::string& list) {
  const engine::Rect r = h.findAny(row)->getComponent<engine::RectTransform>()->canvasRect();
  // Both rectangles are in canvas units. Testing the middle lets a row that is cut off at the edge
  // count as seen while at least its centre shows.
  return h.findAny(list)->getComponent<engine::RectTransform>()->canvasRect().contains(r.center());
}

TEST(Services, BothListsScrollByWheelAndDragWhenTallerThanTheirPanel) {
  struct Screen {
    const char* button;
    const char* list;
    std::string first, last;
  };
  for (const Screen& s :
       {Screen{"LeaderBoard", "ServicesRecentList", "ServicesRecent0", "ServicesRecent19"},
        Screen{"Achievement", "ServicesAchievementList", "ServicesAchievement1", "ServicesAchievement23"}}) {
    // Wheel and drag each get a new run, so both start from an unscrolled list and neither can
    // lean on the other's work.
    for (const bool wheel : {true, false}) {
      SCOPED_TRACE(std::string(s.button) + (wheel ? " by the wheel" : " by a drag"));
      TempDir dir;
      LocalRun run(dir.path());
      auto& h = *run.harness;
      // Twenty posts give rows 0 to 19, which is why ServicesRecent19 is the last one. The
      // achievement screen has its 23 rows without any posts.
      for (int i = 0; i < 20; ++i) run.zeph().postScore(100 + i);
      run.settle();
      h.press(s.button);
      run.settle();
      ASSERT_TRUE(h.active(s.last));
      EXPECT_TRUE(inView(h, s.first, s.list)) << "opens at the top";
      EXPECT_FALSE(inView(h, s.last, s.list));
      EXPECT_TRUE(h.active(std::string(s.list) + "Thumb")) << "the bar beside it says there is more";
      // The middle of the list's viewport, which stays put while the rows move, so one point
      // serves for scrolling both ways.
      const glm::vec2 at = *h.router().centreOf(*h.find(s.list));
      // Far past the end: the list stops at its last row.
      if (wheel)
        EXPECT_TRUE(h.router().wheel(at, -40));
      else
        h.drag(s.list, {0, 2000}, 10);
      h.frames(1);
      EXPECT_TRUE(inView(h, s.last, s.list));
      EXPECT_FALSE(inView(h, s.first, s.list));
      if (wheel)
        h.router().wheel(at, 40);
      else
        h.drag(s.list, {0, -2000}, 10);
      h.frames(1);
      EXPECT_TRUE(inView(h, s.first, s.list)) << "and back to the top";
    }
  }
}

TEST(Services, AListThatFitsItsPanelDoesNotMove) {
  TempDir dir;
  LocalRun run(dir.path());
  auto& h = *run.harness;
  for (long long s : {300, 1250, 900}) run.zeph().postScore(s);
  run.settle();
  h.press("LeaderBoard");
  run.settle();
  // Row 2 is the last of the three posts. Its y must come back exactly the same after a wheel turn
  // and a drag, with no slack for a small shift.
  const engine::Rect before = h.find("ServicesRecent2")->getComponent<engine::RectTransform>()->canvasRect();
  h.router().wheel(*h.router().centreOf(*h.find("ServicesRecentList")), -5);
  h.drag("ServicesRecentList", {0, 300});
  EXPECT_EQ(h.find("ServicesRecent2")->getComponent<engine::RectTransform>()->canvasRect().y, before.y);
  EXPECT_TRUE(h.active("ServicesLeaderboard")) << "a drag on the list is no tap on the shade";
  EXPECT_FALSE(h.active("ServicesRecentListThumb"));
}
