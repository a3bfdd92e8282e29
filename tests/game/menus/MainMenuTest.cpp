// The main menu as a player meets it: first-run keys and totals, settings
// (volumes, quality steps), the panel buttons dispatched by name.
#include <gtest/gtest.h>

#include "engine/audio/AudioClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Platform.h"
#include "engine/render/QualitySettings.h"
#include "game/flow/SplashScript.h"
#include "game/garage/MainMenuController.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"

namespace {
using testkit::Harness;
using testkit::HarnessOptions;
namespace keys = game::keys;

// The seed goes into the preference store ahead of the menu's first read of it, which lets a test
// pose as a returning player with chosen keys.
HarnessOptions mainWith(std::function<void(game::Prefs)> seed) { return {"Main", {}, std::move(seed)}; }

// This is the engine's preset number, on a different scale from the stored Quality key: stored 0,
// 1 and 2 go with presets 1, 3 and 5.
int qualityLevel(Harness& h) { return h.rt().service<engine::QualitySettings>()->level(); }
}  // namespace

// Nothing is seeded, so the keys checked here come from the run itself. The two waits bracket the
// welcome's delay: 0.4 s is too early, 0.4 + 0.2 = 0.6 s is past it.
TEST(MainMenu, FirstLaunchCreatesTheStartingStateAndWelcomes) {
  Harness h("Main");
  h.seconds(0.4);
  EXPECT_FALSE(h.active("TutHint0")) << "the welcome waits half a second";
  EXPECT_FALSE(h.prefs().has(keys::TutStates));
  h.seconds(0.2);
  auto p = h.prefs();
  EXPECT_EQ(p.get(keys::earn), 500);
  EXPECT_EQ(p.get(keys::Score), 0);
  EXPECT_EQ(p.get(keys::TotalStars), 0);
  EXPECT_FLOAT_EQ(p.get(keys::Music), 0.5f);
  EXPECT_FLOAT_EQ(p.get(keys::Sound), 1.0f);
  EXPECT_EQ(p.get(keys::Quality), 1);
  EXPECT_FLOAT_EQ(p.get(keys::carNameContainer), 751.801f);
  EXPECT_TRUE(p.has(keys::carParentPosChanger));
  EXPECT_EQ(p.get(keys::vehical), 0);
  for (int i = 1; i <= 10; ++i) {
    // The has() check is needed beside the value: get() on a missing key can also give 0, as the
    // wallet test below shows for earn.
    EXPECT_TRUE(p.has(keys::UnlockVehical(i))) << i;
    EXPECT_EQ(p.get(keys::UnlockVehical(i)), 0) << i;
  }
  EXPECT_EQ(qualityLevel(h), 3);
  // The settings panel has not been opened here, so the indicators are judged by their own flag
  // and not by whether they are on screen.
  EXPECT_TRUE(h.findAny("QualityMEDIUM")->activeSelf());
  EXPECT_FALSE(h.findAny("QualityLOW")->activeSelf());
  for (const char* t : {"coinsText", "totalCoins"}) EXPECT_EQ(h.text(t), "500") << t;
  for (const char* t : {"scoreText", "totalCarSoretext", "StarText", "totalStarText"}) EXPECT_EQ(h.text(t), "0") << t;
  EXPECT_TRUE(h.active("MainBg"));
  EXPECT_FALSE(h.active("CarBg"));
  EXPECT_TRUE(h.active("Sparrow")) << "car 0 is on show";
  EXPECT_FALSE(h.active("Vireo"));
  EXPECT_TRUE(h.active("TutHint0"));
  EXPECT_EQ(p.get(keys::TutStates), 0);
  auto* strip = h.findAny("carNameContainer")->getComponent<engine::RectTransform>();
  EXPECT_FLOAT_EQ(strip->anchoredPosition.x, 751.801f);
}

TEST(MainMenu, AnExistingScoreNeverGrantsTheStartingWalletAgain) {
  // Score alone is seeded and earn is left out. An existing Score is enough to hold back the
  // starting 500, so earn stays missing, reads as 0 and is shown as 0.
  Harness h(mainWith([](game::Prefs p) { p.set(keys::Score, 1200); }));
  h.frames(2);
  EXPECT_FALSE(h.prefs().has(keys::earn));
  EXPECT_EQ(h.prefs().get(keys::earn), 0);
  EXPECT_EQ(h.text("coinsText"), "0");
  EXPECT_EQ(h.text("scoreText"), "1200");
}

TEST(MainMenu, QualityStepsAndRepairsOutOfRangeValues) {
  struct Case {
    int stored;
    const char* button;
    int storedAfter;
    int levelAfter;         // engine preset; 3 is the engine's own until the menu applies one
    const char* indicator;  // nullptr: none shown
  };
  // In range, a press moves the key one step, stops at 0 or 2 and applies the preset: 1 with
  // QualityUp stores 2 and gives preset 5. Out of range, the press just brings the key back to the
  // nearest end: 7 becomes 2, but the preset stays at the engine's 3 and no indicator lights.
  for (const Case& c : {Case{0, "QualityUp", 1, 3, "QualityMEDIUM"}, Case{1, "QualityUp", 2, 5, "QualityHIGH"},
                        Case{2, "QualityUp", 2, 5, "QualityHIGH"}, Case{2, "QualityDown", 1, 3, "QualityMEDIUM"},
                        Case{1, "QualityDown", 0, 1, "QualityLOW"}, Case{0, "QualityDown", 0, 1, "QualityLOW"},
                        Case{7, "QualityUp", 2, 3, nullptr}, Case{-1, "QualityDown", 0, 3, nullptr}}) {
    SCOPED_TRACE(std::to_string(c.stored) + " " + c.button);
    Harness h(mainWith([&](game::Prefs p) { p.set(keys::Quality, c.stored); }));
    h.frames(2);
    h.press("Setting");
    h.press(c.button);
    EXPECT_EQ(h.prefs().get(keys::Quality), c.storedAfter);
    EXPECT_EQ(qualityLevel(h), c.levelAfter);
    // Counting the lit indicators catches two being on at once, which a check of the expected one
    // alone would miss.
    int shown = 0;
    for (const char* n : {"QualityLOW", "QualityMEDIUM", "QualityHIGH"}) shown += h.active(n);
    EXPECT_EQ(shown, c.indicator ? 1 : 0);
    if (c.indicator) {
      EXPECT_TRUE(h.active(c.indicator));
    }
  }
}

TEST(MainMenu, VolumesComeFromTheStoreAndSlidersWriteThem) {
  Harness h;  // from the splash, so the menu music exists
  // A short silent clip under the name "click" is registered before Main loads, so the button
  // sound has something to play when its plays are counted below.
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = "click";
  clip->samples.assign(100, 0);
  h.rt().service<engine::AudioClips>()->add(clip);
  // Both values are stored before Main loads, because the menu takes its volumes from the store.
  // They differ from each other and from the first-run 0.5 and 1.0, so swapped keys or a fallback
  // to the defaults would show.
  h.prefs().set(keys::Music, 0.25f);
  h.prefs().set(keys::Sound, 0.75f);
  ASSERT_TRUE(h.runUntilScene("Main"));
  h.frames(2);
  engine::AudioSource* music = game::SplashScript::menuMusic();
  ASSERT_NE(music, nullptr);
  auto* click = h.findAny("ClickSound")->getComponent<engine::AudioSource>();
  EXPECT_FLOAT_EQ(music->volume(), 0.25f);
  EXPECT_FLOAT_EQ(click->volume(), 0.75f);

  // The start's app-open ad is up; the player closes it first.
  if (h.active("AdAppOpen")) h.press("AdContinue");
  h.press("Setting");
  EXPECT_EQ(click->playCount(), 1) << "buttons click";
  // No frame runs between moving the sliders and the checks, so the store and the playing sources
  // have to change within setValue itself.
  h.find("_musicSlider")->getComponent<engine::Slider>()->setValue(0.6f);
  h.find("_SoundSlider")->getComponent<engine::Slider>()->setValue(0.1f);
  EXPECT_FLOAT_EQ(h.prefs().get(keys::Music), 0.6f);
  EXPECT_FLOAT_EQ(music->volume(), 0.6f);
  EXPECT_FLOAT_EQ(h.prefs().get(keys::Sound), 0.1f);
  EXPECT_FLOAT_EQ(click->volume(), 0.1f);
}

TEST(MainMenu, PanelButtonsAreDispatchedByName) {
  struct Step {
    const char* press;
    const char* panel;
    bool open;
  };
  Harness h("Main");
  h.frames(2);
  // All steps share one harness, so their order matters: each closing button needs the panel that
  // the step before it opened.
  for (const Step& s : {Step{"Setting", "SettingPanel", true}, Step{"SettingExit", "SettingPanel", false},
                        Step{"Exit", "ExitPanel", true}, Step{"No", "ExitPanel", false},
                        Step{"FreeCoins", "freeCoinsPanel", true}, Step{"Back", "freeCoinsPanel", false}}) {
    SCOPED_TRACE(s.press);
    h.press(s.press);
    EXPECT_EQ(h.active(s.panel), s.open);
    EXPECT_TRUE(h.active("MainBg"));
  }
  // A button whose name is not in the table does nothing.
  auto* ctl = game::MainMenuController::instance();
  auto& stray = h.rt().createObject("NotAMenuButton").addComponent<engine::Button>();
  // The button is handed straight to the controller, since nothing has bound this new object to
  // it. The dispatch goes by the object's name, so an unknown one must leave the main view as it
  // is.
  ctl->ButtonClick(stray);
  EXPECT_TRUE(h.active("MainBg"));

  h.press("Exit");
  h.press("Yes");
  EXPECT_TRUE(h.rt().quitRequested());
  EXPECT_TRUE(h.rt().service<engine::Platform>()->quitRequested);
}

TEST(MainMenu, TheShownBalancesFollowAPayoutWhileTheMenuStaysOpen) {
  Harness h(mainWith([](game::Prefs p) {
    p.set(keys::Score, 40);
    p.set(keys::earn, 1000);
    p.set(keys::TutStates, 16);
    // The payout waits for the panel to open: the balance still reads 1000 after 0.6 s in the
    // menu, and pressing FreeCoins adds 3000 to make 4000.
    p.set(keys::AdsIncrement2000, 3);  // the third ad was watched while the panel was closed
  }));
  h.seconds(0.6);
  EXPECT_EQ(h.text("coinsText"), "1000");
  h.press("FreeCoins");
  h.frames(2);
  // The labels below are compared with this sum, so the test stops here if the payout did not
  // happen.
  ASSERT_EQ(h.prefs().get(keys::earn), 4000);
  EXPECT_EQ(h.text("FreeCashText"), "3000");
  EXPECT_EQ(h.text("coinsText"), "4000") << "the wallet behind the popup";
  h.press("FreeCashClose");
  h.press("Back");
  h.press("Play");
  EXPECT_EQ(h.text("totalCoins"), "4000") << "and the garage's";
  EXPECT_EQ(h.text("scoreText"), "40");
}

TEST(MainMenu, TheSettingsPanelSaysWhichReleaseThisIs) {
  Harness h("Main");
  h.frames(2);
  h.press("Setting");
  ASSERT_TRUE(h.active("AboutLine"));
  // Adjacent string literals are joined at compile time, so STUNTLINE_VERSION must be defined as a
  // quoted string. The check then follows a version change by itself.
  EXPECT_NE(h.text("AboutLine").find("STUNTLINE " STUNTLINE_VERSION), std::string::npos) << h.text("AboutLine");
}
