// The --ads option of the stuntline command: a scripted headless run watches a
// free-coin offer's ad with the networks always filling, or waits out the
// loading overlay when they never fill; an unknown mode is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "tests/support/Harness.h"
#include "tests/support/RunBinary.h"

namespace {
using Result = testkit::ShellResult;
Result run(const std::string& args) { return testkit::runStuntlineShell(args); }
}  // namespace

TEST(AdsCli, ModesDecideWhetherAWatchedOfferCounts) {
  struct Case {
    const char* mode;
    const char* lines;
  };
  for (const Case& c : {Case{"always",
                             "4.45 press AdContinue\n"  // the start's app-open ad, closed as a player does
                             "4.6 expect-active adLoadingCanvas\n"
                             "7.5 expect-active AdRewarded\n"
                             "25 expect-key AdsIncrement2000 1\n"
                             "25 expect-text AdsText1 1\n"},
                        Case{"no-fill",
                             "11.0 expect-active adLoadingCanvas\n"
                             "12.8 expect-inactive adLoadingCanvas\n"
                             "25 expect-key AdsIncrement2000 0\n"},
                        Case{"off", "25 expect-key AdsIncrement2000 0\n"}}) {
    SCOPED_TRACE(c.mode);
    testkit::TempDir d;
    std::ofstream(d.path() / "watch.script") << c.lines << "4.5 press FreeCoins\n4.55 press WatchAd1\n";
    Result r = run(std::string("--headless --ads ") + c.mode + " --data-dir " + d.path().string() + " --script " +
                   (d.path() / "watch.script").string());
    EXPECT_EQ(r.code, 0) << r.out;
  }
}

TEST(AdsCli, AnUnknownModeIsRefused) {
  Result r = run("--headless --ads sometimes --seconds 1");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("--ads"), std::string::npos) << r.out;
}

TEST(AdsCli, ABadAdsSettingsFileStopsStartUpNamingTheField) {
  testkit::TempDir d;
  const auto assets = d.path() / "assets";
  // The whole asset folder, so the only fault is the one planted below.
  std::filesystem::copy(std::filesystem::path(STUNTLINE_SOURCE_DIR "/assets"), assets,
                        std::filesystem::copy_options::recursive);
  std::ifstream in(assets / "ads.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::string from = "\"bannerSimplePosition\": \"Bottom\"";
  ASSERT_NE(text.find(from), std::string::npos);
  text.replace(text.find(from), from.size(), "\"bannerSimplePosition\": 9");
  std::ofstream(assets / "ads.json") << text;
  Result r = run("--headless --seconds 1 --assets " + assets.string() + " --data-dir " + (d.path() / "data").string());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("settings.bannerSimplePosition"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(d.path() / "data" / "prefs.db")) << "nothing written";
}
