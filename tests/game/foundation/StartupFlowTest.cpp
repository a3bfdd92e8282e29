// Start-up: the splash, its bar and waits, the music object and the managers.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/platform/Platform.h"
#include "game/ads/AdManager.h"
#include "game/flow/SceneNames.h"
#include "game/flow/SplashScript.h"
#include "game/rewards/RewardManager.h"
#include "game/services/ZephManager.h"
#include "game/state/Keys.h"
#include "tests/support/FakeAdNetwork.h"
#include "tests/support/Harness.h"
#include "tests/support/LogWatch.h"

using testkit::Harness;
using testkit::HarnessOptions;

namespace {
// Turns a local calendar date and hour into a system_clock instant. std::tm counts years from 1900
// and months from 0, so 2026-12-01 goes in as 126, 11, 1. mktime reads the fields as local time,
// so the midnights in these tests are those of the machine that runs them.
std::chrono::system_clock::time_point localDate(int y, int m, int d, int hour = 0) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_hour = hour;
  // -1 asks mktime to work out whether daylight saving applies on that date. The 0 left by tm{}
  // would claim standard time and could move a summer date by an hour.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

struct SplashRun {
  float lastFill = -1;
  std::string lastText;
  double mainAt = -1;
  int appOpen = 0;
};

// Runs the splash with the wall clock pinned, recording the bar until "Main" shows.
SplashRun runSplash(Harness& h, const testkit::FakeAds& fakes, std::chrono::system_clock::time_point now) {
  SplashRun r;
  auto* ads = Tessiro::AdManager::Instance();
  // The instant is captured by value because the manager keeps this callable after runSplash has
  // returned and its parameter is gone.
  ads->now = [now] { return now; };
  // The bar and its text belong to the splash scene, which goes away during the loop. They are
  // held by handles and tested before each read, so a frame in which they are gone leaves the last
  // readings as they were.
  auto bar = engine::handleTo(h.find("SplashBar")->getComponent<engine::Image>());
  auto pct = engine::handleTo(h.find("ProgressText")->getComponent<engine::Text>());
  double start = h.rt().time().unscaledTime;
  // Reading comes before the tick, so the values kept are those from just before the tick that
  // brings "Main". The limit of 10 s ends the loop if "Main" does not come, and the caller's scene
  // check then reports it.
  while (h.scene() != "Main" && h.rt().time().unscaledTime - start < 10) {
    if (bar) r.lastFill = bar->fillAmount;
    if (pct) r.lastText = pct->text;
    h.rt().tick();
  }
  // This is the runtime's clock, not the time since `start`, so anything the harness ran before
  // this call counts towards the 4 s the test expects.
  r.mainAt = h.rt().time().unscaledTime;
  r.appOpen = fakes.brisa->showCount(engine::ads::AdFormat::AppOpen);
  return r;
}
}  // namespace

TEST(StartupFlow, SplashWaitsFourSecondsAndShowsAboutFortyPercent) {
  struct Case {
    const char* name;
    std::chrono::system_clock::time_point now;
    int appOpenAds;
  };
  // The shipped release date is 2026-12-01.
  for (const Case& c :
       {Case{"after release", localDate(2026, 12, 22, 12), 1}, Case{"release day 00:00", localDate(2026, 12, 1, 0), 1},
        Case{"before release", localDate(2026, 11, 30, 23), 0}}) {
    SCOPED_TRACE(c.name);
    testkit::FakeAds fakes;
    // `fakes` is declared before the harness and so destroyed after it; the networks installed in
    // the app are still there while the app shuts down.
    Harness h(HarnessOptions{}, [&](app::GameApp& a) { fakes.install(a); });
    ASSERT_EQ(h.scene(), "Splash");
    SplashRun r = runSplash(h, fakes, c.now);
    EXPECT_EQ(h.scene(), "Main");
    EXPECT_NEAR(r.mainAt, 4.0, 0.1);
    EXPECT_NEAR(r.lastFill, 0.40f, 0.01f);
    // The last reading is taken a frame early or late at will of the frame timing, so the text may
    // have reached either whole percent around the fill.
    EXPECT_TRUE(r.lastText == "40%" || r.lastText == "41%") << r.lastText;
    EXPECT_EQ(r.appOpen, c.appOpenAds);
    // Before release both sides are false: no banner was loaded and appOpenAds is 0. From 00:00 of
    // release day both must be true.
    bool banners = fakes.brisa->loadCount(engine::ads::AdFormat::Banner) > 0;
    EXPECT_EQ(banners, c.appOpenAds == 1) << "banners only once ads are allowed";
  }
}

TEST(StartupFlow, SplashKeepsScreenAwakeAndOneMusicObjectAcrossScenes) {
  Harness h;
  ASSERT_TRUE(h.runUntilScene("Main"));
  EXPECT_TRUE(h.rt().service<engine::Platform>()->screenNeverSleeps());
  engine::AudioSource* music = game::SplashScript::menuMusic();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(game::SplashScript::instance(), nullptr) << "the splash controller went with its scene";
  // "Main" comes up twice more here, so a scene that made its own music or started it again on
  // return would be caught below.
  for (std::string_view s :
       {game::scenes::ModeSelection, game::scenes::Main, game::scenes::LevelSelction, game::scenes::Main}) {
    h.rt().loadScene(s);
    h.frames(2);
  }
  int musicObjects = 0;
  // The comparison adds 0 or 1, so the sum counts objects whose source is this very pointer. After
  // four scene loads it must still be found exactly once.
  h.rt().forEachObject([&](engine::GameObject& o) { musicObjects += o.getComponent<engine::AudioSource>() == music; });
  EXPECT_EQ(musicObjects, 1);
  EXPECT_EQ(game::SplashScript::menuMusic(), music);
  EXPECT_EQ(music->playCount(), 1) << "the music plays on, it is not restarted";
}

TEST(StartupFlow, ManagersAreFoundOnceAndSurviveSceneChanges) {
  Harness h;
  // The addresses are taken while the first scene is up and compared after later loads, so a
  // manager that was replaced shows as a different pointer.
  auto* ads = Tessiro::AdManager::Instance();
  auto* rewards = game::RewardManager::Instance();
  auto* services = game::ZephManager::Instance();
  ASSERT_TRUE(ads && rewards && services);
  EXPECT_TRUE(h.prefs().has(game::keys::ZephLoggedIn));
  ASSERT_TRUE(h.runUntilScene("Main"));
  h.rt().loadScene(game::scenes::ModeSelection);
  h.frames(2);
  EXPECT_EQ(Tessiro::AdManager::Instance(), ads);
  EXPECT_EQ(game::RewardManager::Instance(), rewards);
  EXPECT_EQ(game::ZephManager::Instance(), services);
  EXPECT_EQ(h.rt().findObjectsOfType<Tessiro::AdManager>(true).size(), 1u);
  // The splash again builds a second set: the copies go, the living ones keep their state.
  rewards->RewardType = 5;
  h.rt().loadScene(game::scenes::Splash);
  // A few frames give the second set time to remove itself before the counts below are taken.
  h.frames(3);
  EXPECT_EQ(game::RewardManager::Instance(), rewards);
  EXPECT_EQ(game::ZephManager::Instance(), services);
  EXPECT_EQ(rewards->RewardType, 5);
  EXPECT_EQ(h.rt().findObjectsOfType<game::RewardManager>(true).size(), 1u);
  EXPECT_EQ(h.rt().findObjectsOfType<game::ZephManager>(true).size(), 1u);
  EXPECT_EQ(h.rt().findObjectsOfType<Tessiro::AdManager>(true).size(), 1u);
}

TEST(StartupFlow, RunStartedOnAnotherSceneStillGetsManagers) {
  Harness h("ModeSelection");
  EXPECT_NE(Tessiro::AdManager::Instance(), nullptr);
  EXPECT_NE(game::ZephManager::Instance(), nullptr);
  EXPECT_EQ(game::SplashScript::menuMusic(), nullptr);
  h.frames(3);
}

// The managers belong to their app's runtime: when it ends the accessors say none, never a
// manager of a world that is gone, and the next app finds its own (started on either kind of scene).
TEST(StartupFlow, ManagersGoWithTheirRuntime) {
  for (const char* start : {"", "ModeSelection"}) {
    SCOPED_TRACE(start);
    { Harness first(start); }
    // The first harness ended with its block, so no runtime is alive at these three lines.
    EXPECT_EQ(game::Singleton<Tessiro::AdManager>::Instance(), nullptr);
    EXPECT_EQ(game::Singleton<game::RewardManager>::Instance(), nullptr);
    EXPECT_EQ(game::Singleton<game::ZephManager>::Instance(), nullptr);
    Harness next(start);
    // The comparison is with what the new runtime itself finds, not with an earlier pointer, since
    // a new object may be given the address of a destroyed one.
    EXPECT_EQ(Tessiro::AdManager::Instance(), next.rt().findObjectOfType<Tessiro::AdManager>(true));
    EXPECT_EQ(game::RewardManager::Instance(), next.rt().findObjectOfType<game::RewardManager>(true));
    EXPECT_EQ(game::ZephManager::Instance(), next.rt().findObjectOfType<game::ZephManager>(true));
  }
}

TEST(StartupFlow, ReleaseDateGate) {
  Harness h;
  struct Case {
    int y, m, d;
    std::chrono::system_clock::time_point now;
    bool expected;
    bool unreadable;
  };
  const auto today = localDate(2026, 12, 22);
  for (const Case& c : {
           Case{2026, 12, 1, localDate(2026, 11, 30, 23), false, false},
           Case{2026, 12, 1, localDate(2026, 12, 1, 0), true, false},
           Case{2030, 1, 1, today, false, false},
           // Past the last day a 64-bit nanosecond clock holds (April 2262) and beyond.
           Case{2262, 4, 12, today, false, false},
           Case{2263, 1, 1, today, false, false},
           Case{9999, 12, 31, today, false, false},
           Case{0, 1, 1, today, true, false},  // year 0000: long past
           // Not a date: ads stay off, with one line saying why.
           Case{2026, 2, 30, localDate(2000, 1, 1), false, true},
           Case{2026, 13, 1, today, false, true},
           Case{2026, 0, 1, today, false, true},
           Case{2026, 1, 0, today, false, true},
           Case{10000, 1, 1, today, false, true},
           Case{-1, 1, 1, today, false, true},
       }) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    // A new capture for each case starts the count of lines at zero.
    testkit::LogCapture log;
    Tessiro::AdManager fresh;  // unattached: the gate is pure date arithmetic
    fresh.Year = c.y;
    fresh.Month = c.m;
    fresh.Day = c.d;
    fresh.now = [now = c.now] { return now; };
    EXPECT_EQ(fresh.ShowAdsForTimeCheck(), c.expected);
    // The second call must give the same answer without logging again: `said` is counted after
    // both calls and still has to be 1 for an unreadable date.
    EXPECT_EQ(fresh.ShowAdsForTimeCheck(), c.expected);
    std::size_t said = 0;
    for (auto& l : log.lines()) said += l.find("is not a calendar date; ads stay off") != std::string::npos;
    EXPECT_EQ(said, c.unreadable ? 1u : 0u);
  }
}
