// The ads settings file: the shipped one loads, and each kind of fault stops
// start-up with a message that names the field.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "game/ads/AdManager.h"
#include "game/ads/AdSettings.h"
#include "game/state/GameSettings.h"
#include "tests/support/FakeAdNetwork.h"
#include "tests/support/Harness.h"

namespace {
// Reads the file anew on each call and returns plain JSON that AdConfig has not checked, so a test
// can damage its own copy before handing it over.
nlohmann::json shipped() {
  std::ifstream in(STUNTLINE_SOURCE_DIR "/assets/ads.json");
  return nlohmann::json::parse(in);
}
}  // namespace

TEST(AdSettings, ShippedFileLoadsWithTestIdsAndOneSequenceEach) {
  auto c = Tessiro::AdConfig::load(STUNTLINE_SOURCE_DIR "/assets/ads.json");
  EXPECT_TRUE(c.isTestAds);
  ASSERT_EQ(c.interstitialAdSequences.size(), 1u);
  ASSERT_EQ(c.rewardedAdSequences.size(), 1u);
  // The order is part of the check, because a sequence tries its networks from first to last.
  EXPECT_EQ(c.rewardedAdSequences[0].adNetworks,
            (std::vector<Tessiro::ADNetWork>{Tessiro::ADNetWork::BRISA, Tessiro::ADNetWork::CORVIN}));
  EXPECT_EQ(c.settings.pmTargetPlatform, Tessiro::TargetPlatform::GooglePlay);
  EXPECT_EQ(c.networks.size(), 3u);
}

TEST(AdSettings, FaultsNameTheirField) {
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> edit;
    // Text that must occur somewhere in the error. Some rows give the whole complaint, others just
    // the path of the field.
    const char* message;
  };
  // Each row plants a single fault in an otherwise valid file, so the error can come from nothing
  // else. List entries are named by index from 0: "PELLAM" is the second network of the first
  // sequence, hence [0][1].
  const Case cases[] = {
      {"unknown network", [](auto& j) { j["rewardedAdSequences"] = nlohmann::json::parse(R"([["BRISA", "PELLAM"]])"); },
       "rewardedAdSequences[0][1]: unknown network \"PELLAM\""},
      {"empty list", [](auto& j) { j["interstitialAdSequences"] = nlohmann::json::array(); },
       "interstitialAdSequences: expected at least one sequence"},
      {"empty sequence", [](auto& j) { j["rewardedAdSequences"] = {nlohmann::json::array()}; },
       "rewardedAdSequences[0]"},
      {"position code 7", [](auto& j) { j["settings"]["bannerSimplePosition"] = 7; }, "settings.bannerSimplePosition"},
      {"position name", [](auto& j) { j["settings"]["bannerRectPosition"] = "Middle"; }, "settings.bannerRectPosition"},
      {"target store", [](auto& j) { j["settings"]["pmTargetPlatform"] = "Steam"; }, "settings.pmTargetPlatform"},
      {"misspelt field", [](auto& j) { j["settings"]["bannerSimpleAndriod"] = nlohmann::json::object(); },
       "settings.bannerSimpleAndriod: unknown field"},
      {"id not text", [](auto& j) { j["settings"]["interstitialAndroid"]["medECPMFloorID"] = 5; },
       "settings.interstitialAndroid.medECPMFloorID: expected a string"},
      {"fill rate", [](auto& j) { j["networks"]["corvin"]["fillRate"] = 1.5; }, "networks.corvin.fillRate"},
      {"answer", [](auto& j) { j["networks"]["brisa"]["script"] = nlohmann::json::parse(R"(["fill", "maybe"])"); },
       "networks.brisa.script[1]"},
      {"latency kind", [](auto& j) { j["networks"]["brisa"]["latency"]["video"] = 1; }, "networks.brisa.latency.video"},
      {"test switch", [](auto& j) { j["isTestAds"] = "yes"; }, "isTestAds"},
      // 2^32 + 1 would wrap to a seed of 1.
      {"seed past 32 bits", [](auto& j) { j["networks"]["lumo"]["seed"] = 4294967297ULL; },
       "networks.lumo.seed: expected a whole number from 0 to 4294967295"},
      {"error code",
       [](auto& j) {
         // The double braces build an object with one key, code, whose value is text where a whole
         // number is expected.
         j["networks"]["corvin"]["noFill"] = {{"code", "three"}};
       },
       "networks.corvin.noFill.code: expected a whole number"},
      {"unknown network name", [](auto& j) { j["networks"]["pellam"] = nlohmann::json::object(); },
       "networks.pellam: unknown field"},
      {"run as", [](auto& j) { j["runAs"] = "Windows"; }, "runAs: expected \"Android\" or \"IOS\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each row, or the faults of earlier rows would pile up and the first one
    // found would hide the rest.
    nlohmann::json j = shipped();
    c.edit(j);
    try {
      Tessiro::AdConfig::fromJson(j, "ads.json");
      // Reached only when fromJson returns normally, which means the fault went unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const game::SettingsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // rfind with position 0 can match only at the very start, so the message has to open with
      // the file name passed to fromJson.
      EXPECT_EQ(std::string(e.what()).rfind("ads.json", 0), 0u) << e.what();
    }
  }
}

// One field gets the number 6 and the other the name TopRight, and both must come out as the same
// enum value.
TEST(AdSettings, PositionCodesAndNamesBothMapToTheSamePosition) {
  nlohmann::json j = shipped();
  j["settings"]["bannerSimplePosition"] = 6;
  j["settings"]["bannerSimplePosition02"] = "TopRight";
  auto c = Tessiro::AdConfig::fromJson(j, "ads.json");
  EXPECT_EQ(c.settings.bannerSimplePosition, Tessiro::BannersPosition::TopRight);
  EXPECT_EQ(c.settings.bannerSimplePosition02, Tessiro::BannersPosition::TopRight);
}

TEST(AdSettings, TestIdSwitchReplacesEveryUnitIdWithTheNetworksPublishedOnes) {
  for (bool testAds : {true, false}) {
    SCOPED_TRACE(testAds ? "test ids" : "the file's ids");
    testkit::FakeAds fakes;
    testkit::Harness h(testkit::HarnessOptions{"LevelsScene", {}, {}}, [&](app::GameApp& a) {
      // Set in the harness's set-up hook, ahead of the frames and the request below, so the ids in
      // that request follow the switch.
      a.runtime().service<Tessiro::AdConfig>()->isTestAds = testAds;
      fakes.install(a);
    });
    auto* ads = Tessiro::AdManager::Instance();
    h.frames(2);
    ads->RequestInterstitial();
    h.frames(2);
    // A set, so repeated loads of one unit count once, while a single unexpected id still breaks
    // the equality below.
    std::set<std::string> units;
    // Loads of both networks go into one set, and other formats are left out, since start-up may
    // ask for those too.
    for (auto* net : {fakes.brisa.get(), fakes.corvin.get()})
      for (auto& l : net->loads)
        if (l.request.format == engine::ads::AdFormat::Interstitial) units.insert(l.request.unitId);
    if (testAds) {
      // Exactly one id per network. An id from the file that slipped through with the switch on
      // would be a third entry or replace one of these.
      EXPECT_EQ(units, (std::set<std::string>{"test/brisa/interstitial", "test/corvin/interstitial"}));
    } else {
      EXPECT_EQ(units, (std::set<std::string>{"stuntline/inter-high", "Interstitial_Android"}));
    }
  }
}
