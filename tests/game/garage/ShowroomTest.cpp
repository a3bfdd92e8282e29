// The garage view: browsing the carousel, buying coin and star cars, and
// confirming a car; what a broken scene or a bad price does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/HeadlessRunner.h"
#include "engine/store/PrefStore.h"
#include "game/camera/CameraMove.h"
#include "game/garage/MainMenuController.h"
#include "game/services/ZephManager.h"
#include "game/state/GameSettings.h"
#include "game/state/GarageSettings.h"
#include "game/state/Keys.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/Harness.h"

namespace {
using testkit::Harness;
using testkit::HarnessOptions;
namespace keys = game::keys;

// A returning player (a "Score" exists, so the wallet is not reset).
HarnessOptions player(int coins, int stars, std::function<void(game::Prefs)> more = {}) {
  // The lambda copies its captures because the harness runs it after this function has returned;
  // references to coins, stars or more would dangle by then.
  return {"Main", {}, [=](game::Prefs p) {
            p.set(keys::Score, 0);
            p.set(keys::earn, coins);
            p.set(keys::TotalStars, stars);
            p.set(keys::TutStates, 16);
            // The extra seeding runs last, so a test can overwrite the keys above. The check is
            // needed because calling an empty std::function throws.
            if (more) more(p);
          }};
}

// One button both buys and confirms, so its sprite name tells the two states apart: "cart" on a
// locked car, "play" on an owned one.
std::string face(Harness& h) { return h.findAny("nextbtn")->getComponent<engine::Image>()->sprite; }

// Goes from a fresh main view to the garage with the given car on show. Nothing is bought or
// confirmed, so the stored car stays as it was.
void openGarageOn(Harness& h, int car) {
  h.frames(2);
  h.press("Play");
  const std::string name = "CarButton" + std::to_string(car);
  // The later cars' names lie past the strip's edge: a player swipes them into view first.
  for (int i = 0; i < 6 && !h.unreachable(name).empty(); ++i) h.drag("CarStrip", {-300, 0});
  // The swiping stops as soon as the name can be reached and gives up after six tries, so a strip
  // that does not scroll cannot hang the test.
  h.press(name);
}
}  // namespace

// Each case starts a new game with its own wallet and presses the buy button once. A refused case
// checks that nothing was taken, a paid one goes through the confirmation. Car 2 shows why a star
// price and a star need are separate: 25 stars pass the need of 20, 15 are paid and 10 stay, while
// 19 stars are refused although they would cover the 15.
TEST(Garage, PurchasesCheckCoinsAndStarsAndPayBoth) {
  struct Case {
    int car, coins, stars;
    const char* refusal;  // nullptr: the confirmation panel comes up
    const char* detail;   // the line under the refusal
    // Refused cases leave these at 0, because their branch compares the wallet with the starting
    // coins and stars instead.
    int coinsAfter = 0, starsAfter = 0, achievement = 0;
  };
  // Prices: car 1 1500, car 2 3000 + 15 stars (20 needed), car 3 5000,
  // car 4 8000 + 40 stars (50 needed), car 7 22000 + 60 stars (75 needed).
  const Case cases[] = {
      {3, 4999, 0, "Insufficient Coins", "It costs 5000 coins; you have 4999."},
      {3, 5000, 0, nullptr, "", 0, 0, 11},
      {1, 2000, 3, nullptr, "", 500, 3, 5},
      {2, 3000, 25, nullptr, "", 0, 10, 7},
      {2, 2999, 25, "Insufficient Coins/Stars", "It costs 3000 coins and 15 stars, and needs 20 stars in all."},
      {2, 9000, 19, "Insufficient Stars", "It needs 20 stars in all; you have 19."},
      {4, 8000, 50, nullptr, "", 0, 10, 13},
      {4, 8000, 49, "Insufficient Stars", "It needs 50 stars in all; you have 49."},
      {7, 100, 0, "Insufficient Coins/Stars", "It costs 22000 coins and 60 stars, and needs 75 stars in all."},
      {7, 30000, 74, "Insufficient Stars", "It needs 75 stars in all; you have 74."},
      {7, 30000, 75, nullptr, "", 8000, 15, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("car " + std::to_string(c.car) + " coins " + std::to_string(c.coins) + " stars " +
                 std::to_string(c.stars));
    // The test keeps its own pointer to the fake services, so it can read the reported achievement
    // numbers after the purchase.
    auto services = std::make_shared<testkit::FakeGameServices>();
    HarnessOptions o = player(c.coins, c.stars);
    o.services = testkit::use(services);
    Harness h(o);
    openGarageOn(h, c.car);
    // Cars 2, 4 and 7 are the ones with a star price in the table above; for them the star badge
    // takes the place of the coin price.
    const bool starCar = c.car == 2 || c.car == 4 || c.car == 7;
    EXPECT_EQ(face(h), "cart");
    EXPECT_TRUE(h.active("_lock"));
    EXPECT_FALSE(h.active("Upgrade"));
    EXPECT_EQ(h.active("priceText"), !starCar);
    EXPECT_EQ(h.active("CarStar"), starCar);
    h.press("nextbtn");
    auto p = h.prefs();
    // A refusal opens the lock panel instead of the confirmation, and must leave coins, stars and
    // the unlock key as they were even after the panel is closed.
    if (c.refusal) {
      EXPECT_TRUE(h.active("lockPanel"));
      EXPECT_FALSE(h.active("UnlockPanel"));
      EXPECT_EQ(h.text("Insufficient"), c.refusal);
      EXPECT_EQ(h.text("LockDetail"), c.detail);
      h.press("LockOk");
      EXPECT_FALSE(h.active("lockPanel"));
      EXPECT_EQ(p.get(keys::earn), c.coins);
      EXPECT_EQ(p.get(keys::TotalStars), c.stars);
      EXPECT_EQ(p.get(keys::UnlockVehical(c.car)), 0);
      continue;
    }
    // The steps below press a button on this panel, so the case stops here if it did not open.
    ASSERT_TRUE(h.active("UnlockPanel"));
    EXPECT_EQ(p.get(keys::earn), c.coins) << "nothing is paid before the yes";
    // The showroom shows a star car's star price only; the confirmation names the coins it takes too.
    EXPECT_EQ(h.text("UnlockCostText"),
              std::to_string(c.coins - c.coinsAfter) + " coins" +
                  (starCar ? " and " + std::to_string(c.stars - c.starsAfter) + " stars" : ""));
    h.press("UnlockYes");
    EXPECT_FALSE(h.active("UnlockPanel"));
    EXPECT_EQ(p.get(keys::earn), c.coinsAfter);
    EXPECT_EQ(p.get(keys::TotalStars), c.starsAfter);
    EXPECT_EQ(p.get(keys::UnlockVehical(c.car)), 1);
    // This key belongs to car 1 alone; buying another car must leave it at 0.
    EXPECT_EQ(p.get(keys::CivicUnlock), c.car == 1 ? 1 : 0);
    EXPECT_EQ(p.get(keys::vehical), 0) << "buying does not select";
    // The whole list is compared, so a second report or a wrong number fails as well as a missing
    // one.
    EXPECT_EQ(services->numbers(), std::vector<int>{c.achievement});
    // The same view has to switch to the owned look straight after the payment, without leaving
    // the garage and coming back.
    EXPECT_EQ(face(h), "play");
    EXPECT_FALSE(h.active("_lock"));
    EXPECT_FALSE(h.active("CarStar"));
    EXPECT_TRUE(h.active("Upgrade"));
    EXPECT_EQ(h.text("totalCoins"), std::to_string(c.coinsAfter));
    EXPECT_EQ(h.text("totalStarText"), std::to_string(c.starsAfter));
    h.press("simpleExit");
    EXPECT_EQ(h.text("coinsText"), std::to_string(c.coinsAfter)) << "the main view shows the new balance";
  }
}

// 6000 coins cover the 5000 of car 3, so the answer No is the only reason the car stays locked,
// and the second press must reach the confirmation again.
TEST(Garage, DecliningLeavesTheCarLockedAndTheNextPressAsksAgain) {
  Harness h(player(6000, 0));
  openGarageOn(h, 3);
  h.press("nextbtn");
  h.press("UnlockNo");
  EXPECT_FALSE(h.active("UnlockPanel"));
  EXPECT_EQ(h.prefs().get(keys::earn), 6000);
  h.press("nextbtn");
  EXPECT_TRUE(h.active("UnlockPanel"));
  EXPECT_EQ(h.prefs().get(keys::UnlockVehical(3)), 0);
}

TEST(Garage, ConfirmingCarZeroWaitsThreeSecondsAnOwnedCarGoesAtOnce) {
  {
    // Each half has its own block, so the first game is gone before the second one starts.
    Harness h(player(500, 0));
    openGarageOn(h, 0);
    EXPECT_EQ(face(h), "play");
    h.press("nextbtn");
    // An impatient second tap lands on the loading overlay, not on the button.
    EXPECT_EQ(h.unreachable("nextbtn"), "is covered by \"loading\"");
    EXPECT_TRUE(h.active("loading"));
    EXPECT_EQ(h.prefs().get(keys::vehical), 0);
    EXPECT_EQ(h.prefs().get(keys::MainMenu_Vehical), 0);
    // 2.95 s and then 0.1 s more bracket the three seconds: the scene must not have changed before
    // the end of the wait and must have changed by 3.05 s.
    h.seconds(2.95);
    EXPECT_EQ(h.scene(), "Main");
    h.seconds(0.1);
    EXPECT_EQ(h.scene(), "ModeSelection");
  }
  {
    Harness h(player(500, 0, [](game::Prefs p) { p.set(keys::UnlockVehical(5), 1); }));
    openGarageOn(h, 5);
    EXPECT_EQ(face(h), "play");
    EXPECT_FALSE(h.active("_lock"));
    h.press("nextbtn");
    EXPECT_EQ(h.prefs().get(keys::vehical), 5);
    EXPECT_EQ(h.prefs().get(keys::MainMenu_Vehical), 5);
    // The carousel and strip offsets are saved together with the car number, so that all three
    // describe the same car.
    EXPECT_FLOAT_EQ(h.prefs().get(keys::carParentPosChanger), game::garageSettings(h.rt()).carouselZ[5]);
    EXPECT_FLOAT_EQ(h.prefs().get(keys::carNameContainer), game::garageSettings(h.rt()).stripX[5]);
    h.frames(1);
    EXPECT_EQ(h.scene(), "ModeSelection");
  }
}

TEST(Garage, CarouselSlidesAtItsSpeedAndBackUndoesBrowsing) {
  Harness h(player(500, 0));
  h.seconds(0.4);  // the turntable publishes itself after 0.3 s
  openGarageOn(h, 3);
  auto* carousel = h.findAny("CarParent");
  const float target = game::garageSettings(h.rt()).carouselZ[3];
  const float speed = game::garageSettings(h.rt()).speed;
  // The mover takes the target position at once, while the carousel itself slides after it, which
  // the checks below follow over time.
  EXPECT_FLOAT_EQ(h.findAny("CarParentMover")->transform().localPosition.z, target);
  h.seconds(0.25);
  // The slide starts at 0 and runs towards negative z, so a quarter of a second covers a quarter
  // of the speed. The tolerance is one frame's travel at 60 frames a second plus a little
  // rounding.
  EXPECT_NEAR(carousel->transform().localPosition.z, -speed * 0.25f, speed / 60.0f + 1e-3f);
  h.seconds(2.0);
  EXPECT_FLOAT_EQ(carousel->transform().localPosition.z, target) << "it stops exactly on the target";
  EXPECT_TRUE(h.active("Marlin"));
  EXPECT_TRUE(h.active("CarName3"));
  EXPECT_FALSE(h.active("CarName0"));
  EXPECT_TRUE(h.active("highlighter3"));
  // The next line dereferences the instance, so a missing turntable has to end the test here.
  ASSERT_NE(game::CameraMove::instance(), nullptr);
  EXPECT_EQ(game::CameraMove::instance()->target.get(), h.findAny("Marlin"));

  h.press("simpleExit");
  // No car was confirmed, so going back returns the carousel to car 0 at z 0 instead of leaving it
  // at car 3.
  EXPECT_FLOAT_EQ(carousel->transform().localPosition.z, 0.0f);
  EXPECT_TRUE(h.active("Sparrow"));
  EXPECT_FALSE(h.active("Marlin"));
  EXPECT_TRUE(h.active("MainBg"));
}

// Leaving the garage after looking at a car one does not own, and coming back:
// the confirmed car is on show, so it carries the upgrade button, no star
// price, and it is the car a drag turns, in the main view as in the garage.
TEST(Garage, BackAfterBrowsingLeavesTheConfirmedCarOnShowAndTurnable) {
  // Car 2 has a star price and car 3 a coin price, so both locked looks have to be cleared on the
  // way back.
  for (int browsed : {2, 3}) {
    SCOPED_TRACE("browsed car " + std::to_string(browsed));
    Harness h(player(500, 0, [](game::Prefs p) {
      p.set(keys::UnlockVehical(5), 1);
      p.set(keys::vehical, 5);
      // The carousel position is stored apart from the car number, so the seed sets both to car 5.
      p.set(keys::carParentPosChanger, testkit::shippedGarage().carouselZ[5]);
    }));
    h.seconds(0.4);  // the turntable publishes itself after 0.3 s
    openGarageOn(h, browsed);
    // Browsing must really have hidden the upgrade button, or finding it again below would prove
    // nothing.
    ASSERT_FALSE(h.active("Upgrade"));
    auto* confirmed = game::MainMenuController::instance()->vehicalList[5].get();
    h.press("simpleExit");
    ASSERT_NE(game::CameraMove::instance(), nullptr);
    EXPECT_EQ(game::CameraMove::instance()->target.get(), confirmed) << "the main view turns the car it shows";
    h.press("Play");
    EXPECT_TRUE(h.active("Upgrade"));
    EXPECT_FALSE(h.active("CarStar"));
    EXPECT_FALSE(h.active("_lock"));
    EXPECT_EQ(face(h), "play");
    EXPECT_EQ(game::CameraMove::instance()->target.get(), confirmed);
  }
}

TEST(Garage, BrokenSceneDataIsNamedAtStartAndNeverBuysAtAWrongPrice) {
  // 100000 coins and 90 stars cover every price, so only the broken data can stop a purchase. Car
  // 12 lies outside the ten cars, 0 to 9.
  Harness h(player(100000, 90, [](game::Prefs p) { p.set(keys::vehical, 12); }));
  // The controller is fetched before the first frame, so the damage is in place when the start
  // checks run.
  auto* ctl = h.rt().findObjectOfType<game::MainMenuController>(true);
  ASSERT_NE(ctl, nullptr);
  ctl->price[3] = "5,000";
  ctl->upgradeParentPanel.reset();
  h.log().expectError("`price[3]` \"5,000\" is not a whole number");
  h.log().expectError("`upgradeParentPanel` is not set");
  h.log().expectError("stored \"vehical\" asked for car 12");
  h.log().expectError("car 3 has no valid price");
  h.log().expectError("right() asked for car 10");
  h.frames(2);
  EXPECT_TRUE(h.log().contains("`price[3]`"));
  EXPECT_TRUE(h.active("Sparrow")) << "a stored car outside the lists falls back to car 0";

  h.press("Play");
  h.press("CarButton3");
  h.press("nextbtn");
  EXPECT_FALSE(h.active("UnlockPanel"));
  // The confirmation stayed shut, so the purchase is called directly with isbool set by hand. It
  // must still refuse a price it cannot read, although the wallet would cover it.
  ctl->isbool = true;
  ctl->BuyVehical();
  EXPECT_EQ(h.prefs().get(keys::earn), 100000);
  EXPECT_EQ(h.prefs().get(keys::UnlockVehical(3)), 0);

  // 10 is the first number past the last car; the count stays at the 3 chosen by the button press.
  ctl->right(10);
  EXPECT_EQ(ctl->count, 3);
  h.press("CarButton0");
  h.press("Upgrade");  // opens without the missing panel instead of crashing
  EXPECT_TRUE(h.findAny("upgradePanel0")->activeSelf());
  EXPECT_TRUE(h.active("upgradeParent"));
}

TEST(GarageSettings, BadValuesStopStartUpNamingTheField) {
  nlohmann::json good = game::GameSettings::load(STUNTLINE_SOURCE_DIR "/assets/game_settings.json").raw;
  // The untouched settings must load first, so that each failure below can be put down to its one
  // edit.
  auto parsed = game::GarageSettings::fromSettings(game::GameSettings::fromJson(good, "g.json"));
  EXPECT_EQ(parsed.price[1], "1500");
  // CarStars is indexed by star car, not by car number: entry 2 is the 60 stars of car 7.
  EXPECT_EQ(*game::parsePrice(parsed.CarStars[2]), 60);

  struct Case {
    const char* what;
    // Breaks one field of a fresh copy; the message is the part of the error text that must name
    // that field.
    std::function<void(nlohmann::json&)> spoil;
    const char* message;
  };
  // Prices have to be text holding a whole number, so the plain JSON number 5000 is refused too.
  // The star case sets 80 for car 7, more than the 75 stars it needs in all.
  const Case cases[] = {
      {"words", [](auto& j) { j["garage"]["price"][3] = "12k"; }, "g.json: garage.price[3]: expected a whole number"},
      {"negative", [](auto& j) { j["garage"]["price"][4] = "-100"; }, "garage.price[4]"},
      {"number not text", [](auto& j) { j["garage"]["price"][5] = 5000; }, "garage.price[5]"},
      {"too long", [](auto& j) { j["garage"]["price"][6] = "99999999999"; }, "garage.price[6]"},
      {"nine prices", [](auto& j) { j["garage"]["price"].erase(9); }, "garage.price: expected a list of 10"},
      {"stars above need", [](auto& j) { j["garage"]["CarStars"][2] = "80"; },
       "garage.CarStars[2]: a star price of 80 is above the 75"},
      {"strip", [](auto& j) { j["garage"]["stripX"][0] = "left"; }, "garage.stripX[0]: expected a number"},
      {"speed", [](auto& j) { j["garage"]["speed"] = 0; }, "garage.speed"},
      {"no section", [](auto& j) { j.erase("garage"); }, "section \"garage\" is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nlohmann::json j = good;
    c.spoil(j);
    try {
      game::GarageSettings::fromSettings(game::GameSettings::fromJson(j, "g.json"));
      // Reached only when the load throws nothing, which is itself the failure.
      ADD_FAILURE() << "accepted";
    } catch (const game::SettingsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(GarageSettings, APriceThatIsNotAWholeNumberStopsTheHeadlessRunBeforeAnythingIsWritten) {
  testkit::TempDir assets, data;
  // The run works on a copy of the assets, so the spoiled price never touches the shipped file.
  std::filesystem::copy(STUNTLINE_SOURCE_DIR "/assets", assets.path(), std::filesystem::copy_options::recursive);
  nlohmann::json j = game::GameSettings::load(assets.path() / "game_settings.json").raw;
  j["garage"]["price"][8] = "30 000";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the run reads it.
  std::ofstream(assets.path() / "game_settings.json") << j.dump(2);
  app::AppOptions o;
  o.headless = true;
  o.assetDir = assets.path();
  o.dataDir = data.path();
  o.seconds = 1;
  EXPECT_EQ(app::runHeadless(o), 2);
  // The store is opened after the run has ended, to look at what it left on disk.
  auto store = engine::PrefStore::open(data.path());
  EXPECT_FALSE(store->hasKey("Score")) << "no scene ran, so no key was written";
}
