// The services settings file, the cross-promotion corner of the main menu
// (release-date gate, links) and the installed-title question.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <stdexcept>

#include "engine/platform/Platform.h"
#include "game/ads/AdManager.h"
#include "game/services/Openlink.h"
#include "game/services/ServicesSettings.h"
#include "game/services/ZephManager.h"
#include "game/services/ZephSIds.h"
#include "game/state/GameSettings.h"
#include "tests/support/Harness.h"

namespace {
namespace fs = std::filesystem;
using testkit::Harness;
using testkit::TempDir;

// Parses the file from the source tree anew on each call, so a test can edit its copy without
// affecting the next case.
nlohmann::json shipped() {
  std::ifstream in(fs::path(STUNTLINE_SOURCE_DIR) / "assets/services.json");
  return nlohmann::json::parse(in);
}

// Counts the links handed over; can be told to fail the installed-title query.
class RecordingPlatform : public engine::Platform {
 public:
  // Reports success without opening anything, so the tests can read back which links got this far.
  bool openUrl(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  // One id is installed, the id "throws" raises an exception, and every other id is not installed.
  bool isAppInstalled(const std::string& id) const override {
    if (id == "throws") throw std::runtime_error("package manager gone");
    return id == "com.example.installed";
  }
  std::vector<std::string> opened;
};
}  // namespace

TEST(ServicesSettings, TheShippedFileNamesTheSameIdsAsTheCode) {
  const auto s = game::ServicesSettings::fromJson(shipped(), "services.json");
  EXPECT_EQ(s.leaderboardId, game::ZephSIds::leaderboard_best_stunts_score);
  // Stops the test on a wrong count, because the loop below indexes 23 entries. The order matters
  // too: slot i in the file has to hold the same id as slot i in the code.
  ASSERT_EQ(s.achievements.size(), 23u);
  for (std::size_t i = 0; i < 23; ++i) {
    EXPECT_EQ(s.achievements[i].id, game::ZephSIds::achievements[i]) << "slot " << i;
    EXPECT_FALSE(s.achievements[i].name.empty());
    EXPECT_FALSE(s.achievements[i].description.empty());
  }
  for (const auto& p : s.crossPromotion) EXPECT_TRUE(game::Openlink::isWebLink(p.url)) << p.url;
}

TEST(ServicesSettings, ABadFileIsNamedWithItsField) {
  struct Case {
    const char* what;
    std::function<void(nlohmann::json&)> edit;
    const char* message;
  };
  // Each edit breaks one field, and the message only has to occur within the error text. Erasing
  // index 22 removes the last of 23 entries and leaves 22. A repeated id is reported at the later
  // entry, so copying entry 4 into entry 5 names achievements[5].
  const Case cases[] = {
      {"22 achievements", [](nlohmann::json& j) { j["achievements"].erase(22); },
       "achievements: expected 23 entries, found 22"},
      {"an id twice", [](nlohmann::json& j) { j["achievements"][5]["id"] = j["achievements"][4]["id"]; },
       "achievements[5].id: \"stuntline.achievement.buy_car_02\" is used twice"},
      {"an empty id", [](nlohmann::json& j) { j["achievements"][0]["id"] = ""; },
       "achievements[0].id: expected a non-empty string, found \"\""},
      {"no leaderboard", [](nlohmann::json& j) { j.erase("leaderboard"); }, "leaderboard: missing"},
      {"a number for a name", [](nlohmann::json& j) { j["achievements"][3]["name"] = 4; },
       "achievements[3].name: expected a non-empty string, found 4"},
      {"a negative patience", [](nlohmann::json& j) { j["signInTimeoutSeconds"] = -1; }, "signInTimeoutSeconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nlohmann::json j = shipped();
    c.edit(j);
    // Only SettingsError is accepted here. An exception of another type passes this catch and
    // fails the test.
    try {
      game::ServicesSettings::fromJson(j, "services.json");
      ADD_FAILURE() << "accepted";
    } catch (const game::SettingsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Starts the whole app on a copy of the assets with one achievement removed, so the source tree
// stays as it is.
TEST(ServicesSettings, ABadFileStopsStartUpBeforeAnythingIsWritten) {
  TempDir assets, data;
  for (auto& e : fs::directory_iterator(fs::path(STUNTLINE_SOURCE_DIR) / "assets"))
    fs::copy(e.path(), assets.path() / e.path().filename(), fs::copy_options::recursive);
  nlohmann::json j = shipped();
  j["achievements"].erase(0);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the app reads it.
  std::ofstream(assets.path() / "services.json") << j.dump();
  app::AppOptions o;
  o.headless = true;
  o.assetDir = assets.path();
  // The temporary folder itself already exists, so the app is given a subfolder that does not. If
  // "save" is there afterwards, start-up wrote something before it checked the settings.
  o.dataDir = data.path() / "save";
  o.services = "online";
  try {
    app::GameApp app(o);
    ADD_FAILURE() << "started";
  } catch (const game::SettingsError& e) {
    EXPECT_NE(std::string(e.what()).find("services.json: achievements: expected 23 entries, found 22"),
              std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(fs::exists(data.path() / "save"));
}

TEST(CrossPromotion, IconsFollowTheReleaseDate) {
  using namespace std::chrono;
  struct Case {
    int daysFromRelease;
    bool shown;
  };
  // The day before the release, the day itself and a month later: the icons show from the release
  // day on.
  for (const Case c : {Case{-1, false}, Case{0, true}, Case{30, true}}) {
    SCOPED_TRACE(c.daysFromRelease);
    Harness h("Splash");
    auto* ads = Tessiro::AdManager::Instance();
    const auto& d = game::settings(h.rt()).releaseDate;
    std::tm tm{};
    tm.tm_year = d.year - 1900;
    tm.tm_mon = d.month - 1;
    // The day may fall outside the month, and mktime carries it over: a release on the 1st with -1
    // gives day 0, the last day of the month before. tm counts years from 1900 and months from 0,
    // hence the subtractions above. Noon keeps the time well away from the change of date, and a
    // tm_isdst of -1 lets the library work out daylight saving.
    tm.tm_mday = d.day + c.daysFromRelease;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    const auto at = system_clock::from_time_t(std::mktime(&tm));
    // The clock is replaced while Splash is still showing, so the main menu already sees the
    // chosen date when it loads.
    ads->now = [at] { return at; };
    ASSERT_TRUE(h.runUntilScene("Main"));
    h.frames(2);
    // The MoreGames object is there on every date; the label and the three icons are what the date
    // controls.
    EXPECT_TRUE(h.active("MoreGames"));
    for (const char* icon : {"MoreGamesLabel", "PromoGame1", "PromoGame2", "PromoGame3"})
      EXPECT_EQ(h.active(icon), c.shown) << icon;
  }
}

TEST(CrossPromotion, OnlyWebLinksAreOpened) {
  struct Case {
    const char* url;
    bool opened;
  };
  // The scheme may be in capitals, but it must be http or https and a host must follow it. Spaces
  // and line breaks are refused anywhere in the link.
  const Case cases[] = {
      {"https://example.com/games/rally", true},
      {"HTTP://example.com/x", true},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"https://", false},
      {"https:///path", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--flag", false},
      {"", false},
      {"market://details?id=x", false},
  };
  Harness h("Main");
  // The test keeps its own shared pointer to the platform so that it can read and clear the
  // recorded links after handing it to the runtime.
  auto platform = std::make_shared<RecordingPlatform>();
  h.rt().setService<engine::Platform>(platform);
  h.frames(2);
  auto* links = h.findAny("MoreGames")->getComponent<game::Openlink>();
  ASSERT_NE(links, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    platform->opened.clear();
    // OpenLink2 counts from 1, so it opens links[1].
    links->links[1] = c.url;
    links->OpenLink2();
    EXPECT_EQ(platform->opened.size(), c.opened ? 1u : 0u);
    if (!c.opened) {
      EXPECT_TRUE(h.log().contains("is not an http or https link"));
    }
  }
  // The shipped links open from the buttons themselves.
  platform->opened.clear();
  // The loop has overwritten links[1]. Buttons 1 and 3 use entries 0 and 2, which still hold the
  // shipped links.
  h.press("PromoGame1");
  h.press("PromoGame3");
  const auto& titles = game::servicesSettings(h.rt()).crossPromotion;
  // Comparing the whole list checks the order as well, and that each press opened exactly one
  // link.
  EXPECT_EQ(platform->opened, (std::vector<std::string>{titles[0].url, titles[2].url}));
}

// An exception from the platform must not reach the caller: IsAppInstalled answers false and the
// reason goes to the log.
TEST(CrossPromotion, AFailingInstalledQueryReadsAsNotInstalled) {
  Harness h("Main");
  h.rt().setService<engine::Platform>(std::make_shared<RecordingPlatform>());
  auto* zeph = game::ZephManager::Instance();
  EXPECT_TRUE(zeph->IsAppInstalled("com.example.installed"));
  EXPECT_FALSE(zeph->IsAppInstalled("com.example.other"));
  EXPECT_FALSE(zeph->IsAppInstalled("throws"));
  EXPECT_TRUE(h.log().contains("exception package manager gone"));
}
