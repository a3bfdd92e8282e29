// Upgrades in the garage: the tables as data, the first-run keys, buying each
// step of a stat with its price, texts, bars and level indicator, the closing
// press, a short wallet, the tutorial's upgrade states, what a restart shows,
// and stored values the tables cannot hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/HeadlessRunner.h"
#include "game/garage/MainMenuController.h"
#include "game/garage/UpgradeLevelInc.h"
#include "game/garage/Upgrader.h"
#include "game/state/GameSettings.h"
#include "game/state/Keys.h"
#include "game/state/UpgradeTables.h"
#include "tests/support/Harness.h"

namespace {
using game::Stat;
using testkit::Harness;
using testkit::HarnessOptions;
namespace keys = game::keys;

// Seeds a returning player for the upgrade tests; the tour tests pass a lower tutorial state than
// the default, so that the hints come up.
HarnessOptions player(int coins, std::function<void(game::Prefs)> more = {}, int tutorial = 16) {
  return {"Main", {}, [=](game::Prefs p) {
            p.set(keys::Score, 0);
            p.set(keys::earn, coins);
            p.set(keys::TutStates, tutorial);
            if (more) more(p);
          }};
}

// Looks the controller up on each call, since every harness builds its own. It is dereferenced
// without a check, so call it only while a scene with the menu is running.
game::MainMenuController& menu() { return *game::MainMenuController::instance(); }

// Opens the upgrade view of car `car` (owned, so its upgrade button shows).
void openUpgrades(Harness& h, int car) {
  // The scene's start code runs in these frames, so stored values that are to be read at start
  // have to be seeded before this call.
  h.frames(2);
  h.press("Play");
  // Car 0 is already on show when no other car was stored. There is no swiping here, unlike in the
  // showroom tests, so the name of the car must be within reach on the strip.
  if (car != 0) h.press("CarButton" + std::to_string(car));
  h.press("Upgrade");
}

// The level the indicator of a stat shows, or -1 when it shows none or several.
int shownLevel(Harness& h, Stat s, int car) {
  auto* inc = h.rt().findObjectOfType<game::UpgradeLevelInc>();
  int shown = -1, n = 0;
  // The row holds one indicator object per level for this stat and car, so the index of the active
  // one is the level.
  const auto& row = *inc->levels(s, car);
  for (std::size_t i = 0; i < row.size(); ++i)
    if (row[i].get()->activeSelf()) {
      shown = int(i);
      ++n;
    }
  // Counting the active ones catches a stale indicator: with levels 1 and 2 both lit, n is 2 and
  // the result is -1, not a plausible 2.
  return n == 1 ? shown : -1;
}

}  // namespace

// Loads the shipped file without a scene and compares sample rows, so a changed cell shows up here
// by stat, car and index rather than as an odd price in a later test.
TEST(UpgradeTables, TheShippedFileHoldsTheTablesCellByCell) {
  const auto t = game::UpgradeTables::load(std::filesystem::path(STUNTLINE_SOURCE_DIR) / "assets/upgrades.json");
  struct Row {
    Stat stat;
    int car;
    std::array<float, 5> values;
    int price;
    // The steps are added to the price one after another. Speed on car 0 starts at 300, and the
    // steps 200, 300, 400 and 500 lead to 500, 800, 1200 and 1700.
    std::array<int, 4> steps;
    float fill;
    std::array<const char*, 5> texts;
  };
  // The rows take the first car of each stat and one far up the list, so a shifted or swapped row
  // does not go unnoticed.
  const Row rows[] = {
      {Stat::Speed,
       0,
       {100, 110, 120, 130, 140},
       300,
       {200, 300, 400, 500},
       0.25f,
       {"200 - 210", "210 - 215", "215 - 220", "220 - 230", "230 - 240"}},
      {Stat::Speed,
       9,
       {120, 130, 140, 150, 160},
       1200,
       {300, 300, 300, 500},
       0.63f,
       {"320 - 330", "300 - 305", "305 - 310", "310 - 315", "310 - 315"}},
      {Stat::Nitro,
       0,
       {180, 185, 190, 195, 200},
       500,
       {300, 300, 300, 500},
       0.4f,
       {"15 - 16", "17 - 18", "18 - 19", "19 - 20", "19 - 20"}},
      {Stat::Nitro,
       9,
       {200, 210, 215, 230, 250},
       2500,
       {400, 400, 800, 1000},
       0.62f,
       {"27 - 28", "28 - 29", "29 - 30", "30 - 32", "30 - 32"}},
      {Stat::Accel,
       0,
       {20000, 20500, 20600, 20800, 21000},
       200,
       {200, 200, 200, 500},
       0.52f,
       {"1.5 - 2.5", "2.5 - 3.5", "3.5 - 4.5", "4.5 - 5.5", "4.5 - 5.5"}},
      {Stat::Accel,
       5,
       {22000, 22800, 23000, 24000, 25000},
       400,
       {400, 400, 400, 600},
       0.53f,
       {"5.5 - 6.5", "4.5 - 5.5", "5.5 - 6.5", "6.5 - 7.5", "6.5 - 7.5"}},
      {Stat::Steering,
       0,
       {32, 32, 35, 40, 45},
       500,
       {500, 500, 500, 700},
       0.4f,
       {"20 - 21.5", "21.5 - 22.5", "22.5 - 23.5", "23.5 - 24.5", "23.5 - 24.5"}},
      {Stat::Steering,
       9,
       {40, 42, 45, 48, 50},
       1000,
       {500, 500, 500, 700},
       0.63f,
       {"29 - 30", "31 - 32", "32 - 33", "33 - 34", "33 - 34"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(game::statKeys(r.stat).button) + " car " + std::to_string(r.car));
    const game::StatRow& got = t.row(r.stat, r.car);
    for (int i = 0; i < 5; ++i) {
      EXPECT_FLOAT_EQ(got.values[i], r.values[i]) << "value " << i;
      EXPECT_EQ(got.texts[i], r.texts[i]) << "text " << i;
    }
    EXPECT_EQ(got.price, r.price);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got.priceSteps[i], r.steps[i]) << "step " << i;
    EXPECT_FLOAT_EQ(got.fill, r.fill);
  }
  // These four bar fills are shared by all cars and stats; only the fill before the first purchase
  // comes from the row itself.
  EXPECT_EQ(t.fillAfterPurchase, (std::array<float, 4>{0.65f, 0.75f, 0.85f, 1.0f}));
}

// Each case breaks one cell of a copy of the shipped tables and expects the error to begin with
// the file name and the path of that cell.
TEST(UpgradeTables, BadFilesAreNamedByField) {
  std::ifstream in(std::filesystem::path(STUNTLINE_SOURCE_DIR) / "assets/upgrades.json");
  const nlohmann::json shipped = nlohmann::json::parse(in);
  struct Case {
    std::function<void(nlohmann::json&)> edit;
    const char* field;
  };
  // The edits cover a negative price, a fraction where speed takes whole numbers, a list one car
  // short, a bar fill above 1, an empty text and a fill list with one entry instead of four.
  const Case cases[] = {
      {[](nlohmann::json& j) { j["stats"]["nitro"][3]["price"] = -5; }, "stats.nitro[3].price"},
      {[](nlohmann::json& j) { j["stats"]["speed"][2]["values"][1] = 110.5; }, "stats.speed[2].values[1]"},
      {[](nlohmann::json& j) { j["stats"]["accel"].erase(9); }, "stats.accel"},
      {[](nlohmann::json& j) { j["stats"]["steering"][0]["fill"] = 3; }, "stats.steering[0].fill"},
      {[](nlohmann::json& j) { j["stats"]["speed"][0]["texts"][4] = ""; }, "stats.speed[0].texts[4]"},
      {[](nlohmann::json& j) { j["fillAfterPurchase"] = {0.6}; }, "fillAfterPurchase"},
  };
  for (const Case& c : cases) {
    nlohmann::json j = shipped;
    c.edit(j);
    try {
      // The parser takes text and a file name, so nothing has to be written to disk; the name is
      // only used to start the message.
      game::UpgradeTables::parse(j.dump(), "upgrades.json");
      ADD_FAILURE() << "accepted a bad " << c.field;
    } catch (const game::SettingsError& e) {
      // "file: field: what is wrong", as every data file says it.
      EXPECT_EQ(std::string(e.what()).rfind(std::string("upgrades.json: ") + c.field + ": ", 0), 0u) << e.what();
    }
  }
}

// Starts without any upgrade keys, lets the first frames write them and checks the store as well
// as the labels and bars filled from it.
TEST(Upgrades, FirstRunWritesEveryKeyOnceAndTheGarageShowsThem) {
  Harness h(player(500));
  h.frames(2);
  auto p = h.prefs();
  // A few cells at the ends of the ranges, read back from the store.
  EXPECT_EQ(p.get(keys::speed(0)), 100);
  EXPECT_EQ(p.get(keys::speedCoins(9)), 1200);
  EXPECT_EQ(p.get(keys::nitroText(5)), "14 - 15");
  EXPECT_EQ(p.get(keys::accel(9)), 25000);
  EXPECT_FLOAT_EQ(p.get(keys::steering(8)), 39.0f);
  EXPECT_FLOAT_EQ(p.get(keys::StrFillBar(9)), 0.63f);
  // Ten cars, four stats and five keys each (value, price, step, text and fill) make the 200
  // expected below. The level is not counted, only read as 0.
  int keysWritten = 0;
  for (int c = 0; c < 10; ++c)
    for (int s = 0; s < game::kStats; ++s) {
      const auto& k = game::statKeys(Stat(s));
      auto& st = p.store();
      // A stat stores its value under either a float key or an int key, so floatValue decides
      // which name to look for. Each hasKey result adds 0 or 1 to the sum.
      keysWritten += st.hasKey(k.floatValue ? k.floatValueKey(c).name : k.intValue(c).name) +
                     st.hasKey(k.price(c).name) + st.hasKey(k.step(c).name) + st.hasKey(k.text(c).name) +
                     st.hasKey(k.fill(c).name);
      EXPECT_EQ(p.get(k.level(c)), 0);
      EXPECT_EQ(shownLevel(h, Stat(s), c), 0);
    }
  EXPECT_EQ(keysWritten, 200);
  EXPECT_EQ(menu().speedText[3].get()->text, "260 - 270");
  EXPECT_EQ(menu().steeringCoinsText[9].get()->text, "1000");
  // The upgrade panel and the stat bars have separate bar images for the same stat, so both have
  // to be filled.
  EXPECT_FLOAT_EQ(game::Upgrader::instance()->accelFillBar[4].get()->fillAmount, 0.52f);
  EXPECT_FLOAT_EQ(menu().accelProperty[4].get()->fillAmount, 0.52f);
}

// The key speed0 marks a store as already set up. Only it and one level are seeded, so if the
// setter ran again, 130 would turn into 100 and the missing keys would appear.
TEST(Upgrades, AStoreThatHoldsSpeed0IsNotInitialisedAgain) {
  Harness h(player(500, [](game::Prefs p) {
    p.set(keys::speed(0), 130);
    p.set(keys::SpeedLevel(0), 3);
  }));
  // The keys the setter did not write read as missing; the garage names each one.
  h.log().expectError("upgrades: ");
  h.frames(2);
  auto p = h.prefs();
  EXPECT_EQ(p.get(keys::speed(0)), 130);
  EXPECT_FALSE(p.has(keys::speed(1)));
  EXPECT_FALSE(p.has(keys::NitroLevel(0)));
  EXPECT_EQ(shownLevel(h, Stat::Speed, 0), 3);
  // A missing price is not a free upgrade: the table's price is shown.
  EXPECT_EQ(menu().nitroCoinsText[1].get()->text, "700");
}

// The wallet holds the sum of the four prices and 7 more, so any wrong price shows in the balance.
// Each purchase is then checked in the store, on both bars, in the labels and on the level
// indicator.
TEST(Upgrades, FourSpeedPurchasesPayEachStepAndAFifthPressClosesTheStat) {
  Harness h(player(300 + 500 + 800 + 1200 + 7));
  openUpgrades(h, 0);
  auto p = h.prefs();
  const int prices[4] = {300, 500, 800, 1200};
  const int values[4] = {110, 120, 130, 140};
  const float fills[4] = {0.65f, 0.75f, 0.85f, 1.0f};
  const char* texts[4] = {"210 - 215", "215 - 220", "220 - 230", "230 - 240"};
  // After a purchase the label shows the price of the next one. After the fourth it still shows
  // 1700, although there is no fifth value to buy.
  const int shownPrice[4] = {500, 800, 1200, 1700};
  int wallet = p.get(keys::earn);
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE("purchase " + std::to_string(n + 1));
    h.press("speed");
    wallet -= prices[n];
    EXPECT_EQ(p.get(keys::earn), wallet);
    EXPECT_EQ(p.get(keys::speed(0)), values[n]);
    EXPECT_EQ(p.get(keys::speedCount(0)), n + 1);
    EXPECT_EQ(p.get(keys::speedCoins(0)), shownPrice[n]);
    EXPECT_EQ(p.get(keys::speedText(0)), texts[n]);
    EXPECT_FLOAT_EQ(p.get(keys::SpeedFillBar(0)), fills[n]);
    EXPECT_FLOAT_EQ(game::Upgrader::instance()->speedFillBar[0].get()->fillAmount, fills[n]);
    EXPECT_FLOAT_EQ(menu().speedProperty[0].get()->fillAmount, fills[n]);
    EXPECT_EQ(menu().speedText[0].get()->text, texts[n]);
    EXPECT_EQ(menu().speedCoinsText[0].get()->text, std::to_string(shownPrice[n]));
    EXPECT_EQ(h.text("totalCoins"), std::to_string(wallet));
    EXPECT_EQ(p.get(keys::SpeedLevel(0)), n + 1);
    EXPECT_EQ(shownLevel(h, Stat::Speed, 0), n + 1);
    EXPECT_TRUE(h.active("upGradedPanel"));
    h.press("UpgradedOk");
    EXPECT_FALSE(h.active("upGradedPanel"));
  }
  // The closing press needs the shown 1700 but takes nothing.
  p.set(keys::earn, 1699);
  // The wallet is one coin below the shown 1700, so the stat must not close yet.
  h.press("speed");
  EXPECT_TRUE(h.active("lowBalancePanel"));
  h.press("LowBalanceOk");
  EXPECT_EQ(p.get(keys::speedCoins(0)), 1700);
  p.set(keys::earn, 1700);
  h.press("speed");
  // With exactly 1700 the press closes the stat: the price turns to 0 and the text to UPGRADED,
  // while the wallet, the value of 140 and the step of 4 stay as they are.
  EXPECT_EQ(p.get(keys::earn), 1700);
  EXPECT_EQ(p.get(keys::speedCoins(0)), 0);
  EXPECT_EQ(p.get(keys::speedText(0)), "UPGRADED");
  EXPECT_EQ(p.get(keys::speed(0)), 140);
  EXPECT_EQ(p.get(keys::speedCount(0)), 4);
  EXPECT_EQ(menu().speedText[0].get()->text, "UPGRADED");
  EXPECT_EQ(menu().speedCoinsText[0].get()->text, "0");
  EXPECT_FALSE(h.active("upGradedPanel"));
  EXPECT_EQ(p.get(keys::SpeedLevel(0)), 4);
  EXPECT_EQ(shownLevel(h, Stat::Speed, 0), 4);
  // Only the pressed stat of the shown car moved.
  EXPECT_EQ(p.get(keys::nitroCount(0)), 0);
  EXPECT_EQ(p.get(keys::speedCount(1)), 0);
  EXPECT_EQ(p.get(keys::NitroLevel(0)), 0);
}

// Covers both sides of the price limit for the first speed step of 300: 299 is refused with
// nothing changed, 300 is accepted and leaves an empty wallet.
TEST(Upgrades, OneCoinShortOpensTheLowBalancePanelAndChangesNothing) {
  Harness h(player(299));
  openUpgrades(h, 0);
  h.press("speed");
  auto p = h.prefs();
  EXPECT_TRUE(h.active("lowBalancePanel"));
  EXPECT_FALSE(h.active("upGradedPanel"));
  EXPECT_EQ(p.get(keys::earn), 299);
  EXPECT_EQ(p.get(keys::speed(0)), 100);
  EXPECT_EQ(p.get(keys::speedCount(0)), 0);
  EXPECT_EQ(p.get(keys::SpeedLevel(0)), 0);
  EXPECT_EQ(shownLevel(h, Stat::Speed, 0), 0);
  // Exactly the price is enough and leaves 0 (once the panel is closed, as a player would).
  h.press("LowBalanceOk");
  p.set(keys::earn, 300);
  h.press("speed");
  EXPECT_EQ(p.get(keys::earn), 0);
  EXPECT_EQ(p.get(keys::speed(0)), 110);
}

// Buys all four steps of one stat and checks the end of its row. The last price is the first one
// plus all steps: nitro on car 0 gives 500 + 300 + 300 + 300 + 500 = 1900.
TEST(Upgrades, EveryStatAfterItsFourthPurchaseForTwoCars) {
  struct Case {
    int car;
    Stat stat;
    // Held as a float for every stat, and cast back to int for those that store whole numbers.
    float value;
    int price;
    const char* text;
  };
  const Case cases[] = {
      {0, Stat::Speed, 140, 1700, "230 - 240"},    {0, Stat::Nitro, 200, 1900, "19 - 20"},
      {0, Stat::Accel, 21000, 1300, "4.5 - 5.5"},  {0, Stat::Steering, 45, 2700, "23.5 - 24.5"},
      {3, Stat::Speed, 150, 1500, "290 - 295"},    {3, Stat::Nitro, 200, 2200, "22 - 23"},
      {3, Stat::Accel, 24500, 2100, "9.5 - 10.5"}, {3, Stat::Steering, 43, 2700, "24 - 25"},
  };
  for (const Case& c : cases) {
    const auto& k = game::statKeys(c.stat);
    SCOPED_TRACE(std::string(k.button) + " car " + std::to_string(c.car));
    Harness h(player(100000, [&](game::Prefs p) {
      // Car 0 needs no unlock key; any other car has to be owned, or its upgrade button would not
      // show.
      if (c.car) p.set(keys::UnlockVehical(c.car), 1);
    }));
    openUpgrades(h, c.car);
    for (int n = 0; n < 4; ++n) {
      h.press(k.button);
      // Each purchase opens this panel, and it is closed before the next press.
      h.press("UpgradedOk");
    }
    auto p = h.prefs();
    if (k.floatValue)
      EXPECT_FLOAT_EQ(p.get(k.floatValueKey(c.car)), c.value);
    else
      EXPECT_EQ(p.get(k.intValue(c.car)), int(c.value));
    EXPECT_EQ(p.get(k.price(c.car)), c.price);
    EXPECT_EQ(p.get(k.text(c.car)), c.text);
    EXPECT_EQ(p.get(k.step(c.car)), 4);
    EXPECT_FLOAT_EQ(p.get(k.fill(c.car)), 1.0f);
    // The labels are compared as well as the store, since they are set separately.
    EXPECT_EQ(menu().rangeTexts(c.stat)[std::size_t(c.car)].get()->text, c.text);
    EXPECT_EQ(menu().priceTexts(c.stat)[std::size_t(c.car)].get()->text, std::to_string(c.price));
  }
}

TEST(Upgrades, ARestartShowsThePanelsAndIndicatorsOfAnEarlierRun) {
  // Declared before both games so that the directory outlives them; it is what carries the data
  // from one run to the next.
  testkit::TempDir data;
  HarnessOptions first = player(5000);
  first.dataDir = data.path();
  {
    // The block ends the first game before the second one opens the same directory.
    Harness h(first);
    openUpgrades(h, 0);
    h.press("nitro");
    h.press("UpgradedOk");
    h.press("nitro");
    h.press("UpgradedOk");
    h.press("accelarator");
    h.frames(2);
  }
  // No seeding here, so whatever the second game shows can only come from what the first one
  // saved.
  HarnessOptions again{"Main", data.path(), {}};
  Harness h(again);
  h.frames(2);
  // The second nitro step costs 500 + 300 = 800, and one more step of 300 gives the 1100 shown
  // next. Acceleration was bought once for 200 and now shows 400, while speed was left alone and
  // still shows 300.
  EXPECT_EQ(h.prefs().get(keys::earn), 5000 - 500 - 800 - 200);
  EXPECT_EQ(menu().nitroText[0].get()->text, "18 - 19");
  EXPECT_EQ(menu().nitroCoinsText[0].get()->text, "1100");
  EXPECT_EQ(menu().accelCoinsText[0].get()->text, "400");
  EXPECT_EQ(menu().speedCoinsText[0].get()->text, "300");
  EXPECT_FLOAT_EQ(game::Upgrader::instance()->nitroFillBar[0].get()->fillAmount, 0.75f);
  EXPECT_FLOAT_EQ(menu().nitroProperty[0].get()->fillAmount, 0.75f);
  EXPECT_EQ(shownLevel(h, Stat::Nitro, 0), 2);
  EXPECT_EQ(shownLevel(h, Stat::Accel, 0), 1);
  EXPECT_EQ(shownLevel(h, Stat::Speed, 0), 0);
}

// Walks the tour from state 10 to 14: opening the upgrade view, the first speed purchase, the
// hint's own button and the first steering purchase each move it by one.
TEST(Upgrades, TheTutorialMovesOnWithTheFirstSpeedAndSteeringPurchases) {
  Harness h(player(2000, {}, 10));
  h.seconds(0.6);
  EXPECT_TRUE(h.active("TutHint2"));
  openUpgrades(h, 0);
  EXPECT_EQ(h.prefs().get(keys::TutStates), 11);
  // Hints come up after a short delay, so time has to pass before each one is looked for, except
  // where a press shows the next hint at once.
  h.seconds(0.6);
  EXPECT_TRUE(h.active("TutHint4"));
  h.press("speed");
  // The purchase itself moves the tour on; closing the panel afterwards only makes room for the
  // next hint.
  EXPECT_EQ(h.prefs().get(keys::TutStates), 12);
  EXPECT_FALSE(h.active("TutHint4"));
  h.press("UpgradedOk");
  h.seconds(0.25);
  EXPECT_TRUE(h.active("TutHint5"));
  h.press("TutOk5");
  EXPECT_EQ(h.prefs().get(keys::TutStates), 13);
  EXPECT_TRUE(h.active("TutHint6"));
  h.press("steering");
  EXPECT_EQ(h.prefs().get(keys::TutStates), 14);
  EXPECT_FALSE(h.active("TutHint6"));
  h.press("UpgradedOk");
  h.seconds(0.25);
  EXPECT_TRUE(h.active("TutHint7"));
}

TEST(Upgrades, SpeedAndSteeringBoughtBeforeTheTourStillMoveItOn) {
  // The garage's upgrades are open from the first visit, long before the tour asks
  // for them; a closed stat (four purchases done) still answers its press; and a
  // player who bought a second car takes the tour on the car on show.
  struct Case {
    int car, bought;  // speed purchases of that car before the tour
  };
  // The three players have bought one speed step, bought all four so that the next press closes
  // the stat, or own car 1 and bought nothing yet.
  for (const Case& c : {Case{0, 1}, Case{0, 4}, Case{1, 0}}) {
    SCOPED_TRACE("car " + std::to_string(c.car) + ", " + std::to_string(c.bought) + " speed purchases before");
    Harness h(player(
        20000, [](game::Prefs p) { p.set(keys::UnlockVehical(1), 1); }, 4));
    openUpgrades(h, c.car);
    auto buy = [&](const char* stat) {
      h.press(stat);
      // A press that closes a stat opens no panel, so the button is pressed only when it is there.
      if (h.active("UpgradedOk")) h.press("UpgradedOk");
    };
    for (int i = 0; i < c.bought; ++i) buy("speed");
    // Steering is bought early as well, so that the later steering press is not the first one
    // either.
    if (c.bought) buy("steering");
    ASSERT_EQ(h.prefs().get(keys::TutStates), 4) << "no tour state moves early";
    h.prefs().set(keys::TutStates, 11);  // back from the first level and into the upgrade view

    // For the player with four steps this is the closing press: it takes no coins, yet it must
    // move the tour from 11 to 12 like a purchase.
    buy("speed");
    EXPECT_EQ(h.prefs().get(keys::TutStates), 12);
    h.seconds(0.25);
    ASSERT_TRUE(h.active("TutHint5"));
    h.press("TutOk5");
    ASSERT_EQ(h.prefs().get(keys::TutStates), 13);
    buy("steering");
    EXPECT_EQ(h.prefs().get(keys::TutStates), 14);
    EXPECT_FALSE(h.active("TutHint6"));
    h.seconds(0.25);
    EXPECT_TRUE(h.active("TutHint7"));
  }
}

// Damages one stored value after the first run and presses the speed button. A wrong price is
// replaced by the table's price, and an impossible step buys nothing.
TEST(Upgrades, StoredValuesTheTablesCannotHoldNeverBuyAtAWrongPrice) {
  struct Case {
    const char* what;
    std::function<void(game::Prefs)> seed;
    const char* logged;
    // 700 is 1000 less the table's 300. Taking the stored -5000 at its word would give 6000, and
    // the stored 1 would give 999.
    int walletAfter;  // starting from 1000
    int stepAfter;
  };
  const Case cases[] = {
      // A negative price would add coins; the table's 300 is taken instead.
      {"negative price", [](game::Prefs p) { p.set(keys::speedCoins(0), -5000); }, "\"speedCoins0\" holds -5000", 700,
       1},
      {"another step's price", [](game::Prefs p) { p.set(keys::speedCoins(0), 1); }, "\"speedCoins0\" holds 1", 700, 1},
      {"step 7", [](game::Prefs p) { p.set(keys::speedCount(0), 7); }, "\"speedCount00\" holds step 7", 1000, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h(player(1000));
    // This frame lets the first run write its keys; damage seeded earlier would hit a store that
    // is not set up yet.
    h.frames(1);
    h.log().expectError(c.logged);
    c.seed(h.prefs());
    openUpgrades(h, 0);
    h.press("speed");
    auto p = h.prefs();
    EXPECT_EQ(p.get(keys::earn), c.walletAfter);
    // The stored step 7 stays as it is: the press neither repairs it nor counts it up.
    EXPECT_EQ(p.get(keys::speedCount(0)), c.stepAfter);
    EXPECT_TRUE(h.log().contains(c.logged));
  }
}

TEST(Upgrades, ImpossibleBarsAndTextsAreShownAsTheTablesHaveThem) {
  Harness h(player(1000));
  h.frames(1);
  // Written after the first run, as a damaged save would hold them.
  h.prefs().set(keys::SpeedFillBar(2), 3.0f);
  h.prefs().set(keys::nitroText(4), "15 - 16");  // car 0's text
  h.log().expectError("\"SpeedFillBar2\" holds 3");
  h.log().expectError("\"nitroText4\" holds \"15 - 16\"");
  // Called by hand to read the stored values into the menu again, as the scene has already
  // started.
  menu().UpgradCarPrefrenceSetting();
  // A fill of 3 is shown as a full bar of 1.0, while the text that belongs to another car is
  // replaced by the one in car 4's own row.
  EXPECT_FLOAT_EQ(menu().speedProperty[2].get()->fillAmount, 1.0f);
  EXPECT_EQ(menu().nitroText[4].get()->text, "21 - 22");
  EXPECT_EQ(h.prefs().get(keys::nitroText(4)), "15 - 16");  // nothing saved is touched
}

TEST(UpgradeTables, ABadFileStopsStartUpBeforeAnythingIsSaved) {
  testkit::TempDir assets, data;
  std::filesystem::copy(STUNTLINE_SOURCE_DIR "/assets", assets.path(), std::filesystem::copy_options::recursive);
  nlohmann::json j = nlohmann::json::parse(std::ifstream(assets.path() / "upgrades.json"));
  // Here a price has to be a JSON number, so the text "300" is refused, the opposite of the garage
  // prices in the game settings.
  j["stats"]["speed"][0]["price"] = "300";
  // The temporary stream closes the file at the end of this statement, before the run below opens
  // it.
  std::ofstream(assets.path() / "upgrades.json") << j.dump(2);
  app::AppOptions o;
  o.headless = true;
  o.assetDir = assets.path();
  o.dataDir = data.path();
  o.seconds = 1;
  EXPECT_EQ(app::runHeadless(o), 2);
  // An empty directory proves more than a missing key: start-up stopped before even a store file
  // was created.
  EXPECT_TRUE(std::filesystem::is_empty(data.path()));
}
