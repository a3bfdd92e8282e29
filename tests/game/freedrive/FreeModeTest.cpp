// The "FreeMode" scene as a player meets it: the gift countdown, the box and
// its notice, the rewards and their message, pause, the steering switches,
// unlimited nitro, leaving the scene, a free-drive run on the autopilot that
// drives into the box, the map's own dressing and sky, and the map file's refusals.
#include <deque>
#include <fstream>
#include <functional>
#include <set>
#include <type_traits>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include "game/garage/CarModel.h"
#include "game/garage/GarageCars.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/vehicle/Autopilot.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/PlayerDriver.h"
#include "engine/vehicle/VehicleSettings.h"
#include "game/dressing/CarEffects.h"
#include "game/dressing/LightBehaviorAuto.h"
#include "game/dressing/Rotator.h"
#include "game/dressing/Runner.h"
#include "game/dressing/ScrollTexture.h"
#include "game/dressing/SpriteChanger.h"
#include "game/freedrive/FreeModeAutopilot.h"
#include "game/freedrive/FreeModeSettings.h"
#include "game/freedrive/freeModeController.h"
#include "game/race/Booster.h"
#include "game/race/LevelAutopilot.h"
#include "game/race/playercontroller.h"
#include "game/state/Keys.h"
#include "game/track/Track.h"
#include "game/track/TrackBuildKit.h"
#include "tests/support/Harness.h"

using namespace game;

namespace {
// A free-mode run whose draws the test chooses: they are taken from the front of `draws`, then 0.
struct FreeRun {
  // Members are built in this order, so the scene exists before `draws` is filled. That works
  // because the controller has not started yet and takes its first draw in the constructor's last
  // frame.
  testkit::Harness t;
  std::deque<int> draws;

  explicit FreeRun(std::deque<int> d = {}, std::function<void(Prefs)> seed = {}, bool autopilot = false)
      : t(testkit::HarnessOptions{"FreeMode", {}, std::move(seed), {}, "off"}), draws(std::move(d)) {
    if (autopilot) {
      // As --autopilot does: the scene, built again, adds its own driver.
      t.rt().setService(std::make_shared<RaceAutopilot>());
      // The service has to be in place when the scene is built, so the scene made by the harness
      // is replaced by a second load. The controller looked up below is the one from that load.
      t.rt().loadScene("FreeMode");
      t.frames(1);
    }
    auto* c = t.rt().findObjectOfType<freeModeController>(true);
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(freeModeController::instance(), nullptr) << "the draws must be set before the scene starts";
    // The callable reads `draws` through `this`, so a FreeRun has to stay where it was built; a
    // copy or a move would leave the controller drawing from the old object.
    if (c)
      c->draw = [this](int) {
        // The bound passed in is ignored, so a test must list indexes that fit the lists they pick
        // from. An empty queue gives 0, which is why a plain `FreeRun run;` begins with the 30 s
        // countdown.
        if (draws.empty()) return 0;
        const int v = draws.front();
        draws.pop_front();
        return v;
      };
    // The controller starts in this frame and uses the first draw for its countdown. From here on
    // ctl() may be used.
    t.frames(1);
  }
  // Dereferences without a check, so it may be called after the constructor's last frame and until
  // the controller is destroyed or its scene is left.
  freeModeController& ctl() { return *freeModeController::instance(); }
  float timeScale() { return t.rt().time().timeScale; }
  // Brings the countdown to its last moment and lets it run out.
  void placeBox() {
    // At 60 frames a second five frames last about 0.083 s, longer than the 0.05 s left. This
    // needs game time to be running: with the time scale at 0 the countdown stands still.
    ctl().timer = 0.05f;
    t.frames(5);
  }
  // Needs a box on the map, so placeBox() comes first; the gift handle is empty before that and
  // again once the box is paid.
  engine::Collider& giftVolume() { return *ctl().gift->getComponent<engine::Collider>(); }
  // Hands the box's collider straight to the player's trigger handler, so the reward tests do not
  // depend on driving there. The payment follows later, after the handler's delay.
  void enterGift() { playercontroller::instance()->onTriggerEnter(giftVolume()); }
};

// Reads the whole file as raw text. If it cannot be opened the result is empty, and the JSON parse
// in the calling tests then throws.
std::string shippedFreeModeJson() {
  std::ifstream in(freeModeFilePath());
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

TEST(FreeMode, MapHoldsItsFourAreasAndNoFinishOrCrashVolume) {
  FreeRun run;
  for (const char* area : {"HillRoad", "HillBank", "Town", "JumpPark", "StuntArena", "Trees", "MapEdge"})
    EXPECT_TRUE(run.t.active(area)) << area;
  // Three is also the least number of gift places the map file parser accepts.
  EXPECT_GE(run.ctl().giftPos.size(), 3u);
  EXPECT_EQ(run.ctl().vehicals.size(), 10u);
  // An object with one of these tags would bring a level's rules onto the open map, so none may be
  // found.
  for (const char* tag : {"Finish", "FinishCameraPos", "gameover", "Coins", "checkpoint"})
    EXPECT_TRUE(run.t.rt().findGameObjectsWithTag(tag).empty()) << tag;
  ASSERT_NE(run.t.find("SpawnPoint"), nullptr);
  EXPECT_EQ(run.t.rt().findGameObjectsWithTag("Player").size(), 1u) << "only the selected car is on the map";
}

// The map's own dressing: every area has something that moves, glows or cycles, and each of the
// dressing behaviours is on the map and really moves its prop.
TEST(FreeMode, EveryAreaHasItsOwnDressingAndEachKindMoves) {
  FreeRun run;
  // The pointer argument carries a type and nothing else: the calls pass a null pointer of the
  // wanted component type, T is taken from it, and it is not dereferenced.
  auto count = [&](const char* area, auto* type) {
    using T = std::remove_pointer_t<decltype(type)>;
    int n = 0;
    // A std::function can call itself by name, which a lambda held in an `auto` variable cannot.
    // The walk takes in the root and all its descendants, and two components of one kind on an
    // object count as two.
    std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
      n += int(o.getComponents<T>().size());
      for (engine::Transform* c : o.transform().children()) walk(c->gameObject());
    };
    // An area that is not found counts as 0, so a renamed root fails the minimum checks instead of
    // crashing.
    if (auto* root = run.t.findAny(area)) walk(*root);
    return n;
  };
  for (const char* area : {"HillRoad", "Town", "JumpPark", "StuntArena"}) {
    SCOPED_TRACE(area);
    // The four kinds are added together, so an area may reach three with any mix of them. Runner
    // is left out here and is looked for under "FreeMap" below.
    const int moving = count(area, (Rotator*)nullptr) + count(area, (ScrollTexture*)nullptr) +
                       count(area, (LightBehaviorAuto*)nullptr) + count(area, (SpriteChanger*)nullptr);
    EXPECT_GE(moving, 3);
  }
  EXPECT_GE(count("Town", (LightBehaviorAuto*)nullptr), 5) << "neon on the town's walls";
  EXPECT_GE(count("StuntArena", (LightBehaviorAuto*)nullptr), 4) << "the floodlights";
  EXPECT_GE(count("FreeMap", (Runner*)nullptr), 1) << "the airship";
  ASSERT_NE(run.t.findAny(SpriteChanger::kFirstBadge), nullptr);
  ASSERT_NE(run.t.findAny(SpriteChanger::kSecondBadge), nullptr);

  // What each does to its prop over a few seconds of play.
  auto* spinner = run.t.findAny("ParkSign0");
  auto* ticker = run.t.findAny("TowerTicker");
  auto* neon = run.t.rt().findObjectOfType<LightBehaviorAuto>();
  auto* badge = run.t.findAny(SpriteChanger::kFirstBadge)->getComponent<engine::SpriteRenderer>();
  ASSERT_TRUE(spinner && ticker && neon && badge);
  // A copy, not a reference: the sign goes on turning and is compared with this start.
  const glm::quat turned = spinner->transform().localRotation;
  std::set<std::string> pictures;
  float dimmest = 1.0f;
  // At 60 frames a second this is 12 s of play, watched frame by frame because a flicker or a
  // change of picture may fall between wider samples.
  for (int i = 0; i < 60 * 12; ++i) {
    run.t.frames(1);
    if (i == 10) {  // a fraction of a turn: whole turns come back to where they began
      // The absolute value is needed because q and -q are the same rotation. The dot product is
      // the cosine of half the angle between them, so below 0.9999 means the sign has turned by
      // more than about 1.6 degrees.
      EXPECT_LT(std::abs(glm::dot(turned, spinner->transform().localRotation)), 0.9999f) << "the star sign turns";
    }
    // The set keeps distinct names, so two entries prove that the picture changed at least once,
    // however long each was shown.
    pictures.insert(badge->sprite);
    dimmest = std::min(dimmest, neon->gameObject().getComponent<engine::MeshRenderer>()->materials[0].emission);
  }
  EXPECT_NE(ticker->getComponent<engine::MeshRenderer>()->materials[0].textureOffset.x, 0.0f) << "the band runs";
  EXPECT_LT(dimmest, 0.5f) << "the neon stutters";
  EXPECT_GE(pictures.size(), 2u) << "the board cycles its pictures";
}

// With no laid track on the open map, the map itself says where it is paved: dust off the grass only.
TEST(FreeMode, TheCarThrowsDustOnTheGrassAndNotOnTheRoadStreetsOrArena) {
  FreeRun run;
  engine::GameObject& car = *run.ctl().car.get();
  auto& fx = *car.getComponent<CarEffects>();
  struct Case {
    const char* where;
    // Ground coordinates: `at.y` is used as the world's z. {0, 30} puts the car at x 0, height
    // 0.8, z 30.
    glm::vec2 at;
    bool dust;
  } cases[] = {{"grass beside the spawn", {40, 4}, true},
               {"the hill road", {0, 30}, false},
               {"a town street", {-122, 60}, false},
               {"the arena floor", {100, -135}, false}};
  // One run serves all the cases, so the dust state from the grass has to clear by itself on the
  // road that follows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    car.getComponent<engine::CarController>()->teleport({c.at.x, 0.8f, c.at.y}, glm::quat(1, 0, 0, 0));
    // At 60 frames a second these 30 frames carry the car about 7.5 m along +z, so the surface
    // named in a case must reach at least that far from its point.
    for (int i = 0; i < 30; ++i) {
      auto& rb = *car.getComponent<engine::Rigidbody>();
      // The vertical speed is passed back unchanged. Setting it to 0 each frame would cancel
      // gravity's pull and keep the wheels from settling on the ground.
      rb.setVelocity({0, rb.velocity().y, 15});  // rolling on at 54 km/h, settling under its own weight
      run.t.frames(1);
    }
    EXPECT_EQ(fx.offRoad(), c.dust);
  }
}

// The sky drawn at start brings its own sun and its horizon's fog, as a level's does.
TEST(FreeMode, TheSkyDrawnBringsItsSunAndFog) {
  FreeRun run;
  const auto* rs = run.t.rt().service<engine::RenderSettings>();
  ASSERT_NE(rs, nullptr);
  auto* sun = run.t.findAny("LevelSun");
  auto* skirt = run.t.findAny("HorizonSkirtLook");
  ASSERT_TRUE(sun && skirt);
  // The expected sun is worked out from the sky that was actually chosen at start, so the test
  // holds for whichever one it is.
  const track::build::SkySun want = track::build::sunFor(rs->skyIndex);
  EXPECT_FLOAT_EQ(sun->getComponent<engine::DirectionalLight>()->intensity, want.intensity);
  EXPECT_EQ(sun->getComponent<engine::DirectionalLight>()->color, want.color);
  EXPECT_EQ(skirt->getComponent<engine::MeshRenderer>()->materials[0].color, rs->fogColor)
      << "no line where the ground's fog meets the horizon";
}

TEST(FreeMode, CountdownTextIsWholeMinutesAndTwoDigitSeconds) {
  struct Case {
    float seconds;
    const char* text;
  } cases[] = {{30.0f, "0 : 30"}, {0.0f, "0 : 00"}, {45.4f, "0 : 45"},  {59.6f, "1 : 00"},
               {75.0f, "1 : 15"}, {9.2f, "0 : 09"}, {-0.01f, "0 : 00"}, {600.0f, "10 : 00"}};
  // Rounding to whole seconds comes before the split into minutes: 59.6 becomes 60 and so "1 :
  // 00", not "0 : 60". The tiny negative value a countdown can overshoot to shows as zero without
  // a minus sign.
  for (const Case& c : cases) EXPECT_EQ(formatCountdown(c.seconds), c.text) << c.seconds;
}

TEST(FreeMode, ThirtySecondCountdownShowsItsStartAndZeroWhenTheBoxIsPlacedWherePositionAndRotationAreSeparateDraws) {
  // Draws: countdown 0 (30 s), box position from place 1, rotation from place 2.
  FreeRun run({0, 1, 2});
  EXPECT_FLOAT_EQ(run.timeScale(), 1.0f);
  EXPECT_EQ(run.t.text("TimerText"), "0 : 30");
  EXPECT_TRUE(run.ctl().countTimer);
  run.t.seconds(1.0);
  EXPECT_EQ(run.t.text("TimerText"), "0 : 29");
  EXPECT_FALSE(run.ctl().gift);

  run.placeBox();
  EXPECT_EQ(run.t.text("TimerText"), "0 : 00");
  EXPECT_FALSE(run.ctl().countTimer);
  EXPECT_FLOAT_EQ(run.ctl().timer, 0.0f);
  // The notice slows the game to 0.2 without stopping it; "girlOk" brings it back to 1.
  EXPECT_FLOAT_EQ(run.timeScale(), 0.2f);
  EXPECT_TRUE(run.t.active("girlPanel"));
  ASSERT_TRUE(run.ctl().gift);
  const auto& box = run.ctl().gift->transform();
  // Place 1 gives the position and place 2 the rotation. Using different indexes shows that the
  // controller makes two draws and does not reuse the first.
  const auto& at = run.ctl().giftPos[1]->transform();
  const auto& turn = run.ctl().giftPos[2]->transform();
  EXPECT_EQ(box.position(), at.position());
  EXPECT_NEAR(std::abs(glm::dot(box.rotation(), turn.rotation())), 1.0f, 1e-5f);
  EXPECT_EQ(run.ctl().gift->tag(), "Gift");

  run.t.press("girlOk");
  EXPECT_FALSE(run.t.active("girlPanel"));
  EXPECT_FLOAT_EQ(run.timeScale(), 1.0f);
  run.t.seconds(5.0);
  EXPECT_TRUE(run.ctl().gift) << "a box nobody drives into stays, and no new countdown starts";
  EXPECT_FALSE(run.ctl().countTimer);
}

TEST(FreeMode, EachRewardKindPaysItsKeyAndSaysSoLetterForLetter) {
  struct Case {
    int kind, index;
    // Points at the typed key that should grow, so one loop can check all three stores.
    const PrefKey<int32_t>* key;
    int32_t amount;
    const char* message;
  } cases[] = {
      {0, 2, &keys::earn, 500, "Congratulations!. You achieved a 500 Coins"},
      {0, 0, &keys::earn, 100, "Congratulations!. You achieved a 100 Coins"},
      {1, 1, &keys::TotalStars, 2, "Congratulations!. You achieved a 2 Stars"},
      {2, 2, &keys::Score, 500, "Congratulations!. You achieved a 500 Score"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The draws in the order they are used: countdown, position, rotation, kind of reward, entry
    // in that kind's list. With kind 0 and index 2 the payment is 500 coins.
    FreeRun run({0, 0, 0, c.kind, c.index});
    run.placeBox();
    run.t.press("girlOk");
    // The payment is checked as a difference because the store may already hold a total.
    const int32_t before = run.t.prefs().get(*c.key);
    run.enterGift();
    EXPECT_FLOAT_EQ(run.timeScale(), 0.3f);
    EXPECT_FALSE(run.t.active("rewardPanel")) << "the payment waits 0.2 s of game time";
    // At 0.3 speed 0.8 s of real time is 0.24 s of game time, just past the wait.
    run.t.seconds(0.8);  // 0.2 s at a time scale of 0.3
    EXPECT_EQ(run.t.prefs().get(*c.key), before + c.amount);
    EXPECT_EQ(run.t.text("rewardText"), c.message);
    EXPECT_TRUE(run.t.active("rewardPanel"));
    EXPECT_FLOAT_EQ(run.timeScale(), 0.3f) << "slow motion lasts until the panel is closed";
    // One more frame lets the removal of the box take effect before its handle is tested.
    run.t.frames(1);
    EXPECT_FALSE(run.ctl().gift) << "the box is gone once paid";

    run.t.press("RewardOK");
    EXPECT_FALSE(run.t.active("rewardPanel"));
    EXPECT_FLOAT_EQ(run.timeScale(), 1.0f);
    EXPECT_TRUE(run.ctl().countTimer);
    // The queue is empty by now, so the next countdown draw gives 0 and with it 30 s again.
    EXPECT_EQ(run.t.text("TimerText"), "0 : 30") << "a new countdown starts";
  }
}

TEST(FreeMode, TwoEntriesWithinTheWaitPayTwice) {
  // Two payments: coins[2] (500) then score[1] (250).
  FreeRun run({0, 0, 0, 0, 2, 2, 1});
  run.placeBox();
  run.t.press("girlOk");
  const int32_t coins = run.t.prefs().get(keys::earn), score = run.t.prefs().get(keys::Score);
  run.enterGift();
  // At 0.3 speed three frames are about 0.015 s of game time, so the first payment is still
  // waiting when the second entry comes.
  run.t.frames(3);
  run.enterGift();
  // One second at 0.3 speed is 0.3 s of game time, enough for both payments to fall due. Each
  // makes its own pair of draws.
  run.t.seconds(1.0);
  EXPECT_EQ(run.t.prefs().get(keys::earn), coins + 500);
  EXPECT_EQ(run.t.prefs().get(keys::Score), score + 250);
  EXPECT_EQ(run.t.text("rewardText"), "Congratulations!. You achieved a 250 Score")
      << "the later payment's message stays";
}

TEST(FreeMode, PauseHoldsTheCountdownAndResumeAlwaysReturnsToNormalSpeed) {
  {
    FreeRun run({1});  // 45 s
    run.t.seconds(2.0);
    const float left = run.ctl().timer;
    const std::string shown = run.t.text("TimerText");
    run.t.press("Paus");
    EXPECT_FLOAT_EQ(run.timeScale(), 0.0f);
    EXPECT_TRUE(run.t.active("pausPanel"));
    // These seconds are real time; with the scale at 0 neither the timer nor its text may move.
    run.t.seconds(3.0);
    EXPECT_FLOAT_EQ(run.ctl().timer, left);
    EXPECT_EQ(run.t.text("TimerText"), shown);
    run.t.press("Resume");
    EXPECT_FLOAT_EQ(run.timeScale(), 1.0f);
    EXPECT_FALSE(run.t.active("pausPanel"));
    run.t.seconds(1.0);
    // After one second at normal speed the timer should be down by about 1.0; asking for 0.9
    // leaves room for frame steps.
    EXPECT_LT(run.ctl().timer, left - 0.9f);
  }
  {
    // A box placed just before a pause: the game stands still until "Resume", then the notice is at normal speed.
    FreeRun run;
    run.placeBox();
    EXPECT_FLOAT_EQ(run.timeScale(), 0.2f);
    run.t.press("Paus");
    EXPECT_FLOAT_EQ(run.timeScale(), 0.0f);
    run.t.seconds(2.0);
    EXPECT_FLOAT_EQ(run.timeScale(), 0.0f);
    run.t.press("Resume");
    // "Resume" sets the speed to 1 and does not go back to the 0.2 that held before the pause.
    EXPECT_FLOAT_EQ(run.timeScale(), 1.0f);
    EXPECT_TRUE(run.t.active("girlPanel"));
  }
}

TEST(FreeMode, RestartAndHomeLeaveTheTimeScaleToTheSceneLoadedNext) {
  struct Case {
    const char* button;
    const char* next;
  } cases[] = {{"Restart", "FreeMode"}, {"Home", "Main"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Saved totals, so the main menu's first-run values stay out of the comparison.
    FreeRun run({}, [](Prefs p) {
      // Fixed totals that are already in the store when the scene starts, for both ways out.
      p.set(keys::earn, 1000);
      p.set(keys::TotalStars, 4);
      p.set(keys::Score, 700);
    });
    run.placeBox();
    run.t.press("girlOk");
    run.enterGift();  // slow motion, a payment on its way
    run.t.press("Paus");
    run.t.press(c.button);
    EXPECT_FLOAT_EQ(run.timeScale(), 0.0f) << "the button itself leaves the time scale alone";
    // Read after the button and before the scene changes, so a payment made on the way out or in
    // the new scene shows as a difference.
    const int32_t coins = run.t.prefs().get(keys::earn), stars = run.t.prefs().get(keys::TotalStars),
                  score = run.t.prefs().get(keys::Score);
    // The change of scene has to come about although the pause left the time scale at 0.
    ASSERT_TRUE(run.t.runUntilScene(c.next, 5.0));
    run.t.frames(3);
    EXPECT_FLOAT_EQ(run.timeScale(), 1.0f) << "the next scene's start sets normal speed";
    // At normal speed this is well beyond the 0.2 s a payment waits, so one that had survived the
    // change would have been paid by now.
    run.t.seconds(1.5);
    EXPECT_EQ(run.t.prefs().get(keys::earn), coins) << "a payment due after the scene left pays nothing";
    EXPECT_EQ(run.t.prefs().get(keys::TotalStars), stars);
    EXPECT_EQ(run.t.prefs().get(keys::Score), score);
  }
}

TEST(FreeMode, GiftPaymentArrivingWithNoFreeModeRunningPaysNothing) {
  FreeRun run({0, 0, 0, 0, 2});
  run.placeBox();
  run.t.press("girlOk");
  const int32_t coins = run.t.prefs().get(keys::earn);
  run.enterGift();
  run.t.rt().destroy(run.ctl().gameObject());  // the controller goes before the car's delayed call is due
  run.t.frames(1);
  EXPECT_EQ(freeModeController::instance(), nullptr);
  // Even at 0.3 speed a second is 0.3 s of game time, so the delayed call has come due and found
  // no controller.
  run.t.seconds(1.0);
  EXPECT_EQ(run.t.prefs().get(keys::earn), coins);
}

TEST(FreeMode, SteeringSchemeFromTheStoreAndItsButtons) {
  struct Case {
    // Values 1 and 2 both mean tilt steering and show "LRbtn"; 0 and 3 both show "Tilday" with
    // tilt off.
    int stored;
    bool tildayShown, lrShown, tilt;
  } cases[] = {{0, true, false, false}, {1, false, true, true}, {2, false, true, true}, {3, true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    FreeRun run({}, [&](Prefs p) { p.set(keys::CarControl, c.stored); });
    EXPECT_EQ(run.t.active("Tilday"), c.tildayShown);
    EXPECT_EQ(run.t.active("LRbtn"), c.lrShown);
    EXPECT_EQ(engine::VehicleSettings::of(run.t.rt()).tiltSteering, c.tilt);
  }
  FreeRun run;
  EXPECT_TRUE(run.t.prefs().has(keys::CarControl)) << "a missing scheme is written as 0";
  // The two buttons take turns: "Tilday" stores 1, turns tilt on and gives way to "LRbtn", which
  // stores 0 and brings the first one back.
  run.t.press("Tilday");
  EXPECT_EQ(run.t.prefs().get(keys::CarControl), 1);
  EXPECT_TRUE(engine::VehicleSettings::of(run.t.rt()).tiltSteering);
  EXPECT_FALSE(run.t.active("Tilday"));
  EXPECT_TRUE(run.t.active("LRbtn"));
  run.t.press("LRbtn");
  EXPECT_EQ(run.t.prefs().get(keys::CarControl), 0);
  EXPECT_FALSE(engine::VehicleSettings::of(run.t.rt()).tiltSteering);
  EXPECT_TRUE(run.t.active("Tilday"));
  EXPECT_FALSE(run.t.active("LRbtn"));
}

TEST(FreeMode, SelectedCarGetsItsStoredValuesAndNitroNeverRunsOut) {
  FreeRun run({}, [](Prefs p) {
    p.set(keys::vehical, 2);
    p.set(keys::speed(2), 130);
    p.set(keys::accel(2), 21800);
    p.set(keys::steering(2), 40.0f);
    p.set(keys::Nitro(2), 195);
  });
  // The braces hold speed, nitro, acceleration and steering in that order, which is not the order
  // the keys were stored in. A value changed above has to be changed here too.
  const game::CarModel model =
      game::carModel(game::garageCars(run.t.rt()), game::upgradeTables(run.t.rt()), 2, {130, 195, 21800, 40});
  auto* car = run.ctl().car.get();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->tag(), "Player");
  auto& cc = *car->getComponent<engine::CarController>();
  EXPECT_FLOAT_EQ(cc.maxSpeedKmh, 130.0f);
  EXPECT_FLOAT_EQ(cc.engineTorque, model.engineTorque);
  EXPECT_FLOAT_EQ(cc.steerAngleDeg, 40.0f);
  EXPECT_TRUE(run.t.active("NOS")) << "the nitro button is there from the start";
  auto* nos = run.t.find("NOS")->getComponent<engine::Button>();
  // The button stays held until the release further down, so the checks in between see the boosted
  // car.
  nos->press();
  run.t.seconds(8.0);  // longer than a full gauge lasts in a level
  EXPECT_FLOAT_EQ(cc.maxSpeedKmh, model.boostMaxSpeedKmh);
  EXPECT_GT(model.boostMaxSpeedKmh, 195.0f) << "a bought nitro step goes beyond the table's top speed";
  EXPECT_FLOAT_EQ(cc.engineTorque, model.boostTorque);
  EXPECT_FLOAT_EQ(Booster::instance()->fillNos->fillAmount, 1.0f);
  EXPECT_FALSE(run.t.active("fillBg"));
  EXPECT_TRUE(run.t.active("NOS"));
  nos->release(true);
  // Letting go brings back the stored top speed, which shows the boost did not overwrite it.
  EXPECT_FLOAT_EQ(cc.maxSpeedKmh, 130.0f);
}

TEST(FreeMode, AutopilotDrivesIntoThePlacedBoxAndTheRewardReachesTheStore) {
  // Countdown 30 s, box at place 0 (on the hill road ahead of the spawn), then 250 coins.
  FreeRun run({0, 0, 0, 0, 1});
  // Shortens the 30 s wait; the box is placed within the 1.5 s that follow.
  run.ctl().timer = 1.0f;
  run.t.seconds(1.5);
  ASSERT_TRUE(run.ctl().gift);
  run.t.press("girlOk");
  const int32_t coins = run.t.prefs().get(keys::earn);

  engine::GameObject& car = *run.ctl().car;
  // The player's drivers are switched off so that their input does not compete with the autopilot.
  for (auto* d : car.getComponents<engine::PlayerDriver>()) d->setEnabled(false);
  auto& pilot = car.addComponent<engine::Autopilot>();
  const glm::vec3 from = car.transform().position(), to = run.ctl().gift->transform().position();
  // Eight points on a straight line, 0.5 above it. i = 4 is halfway and i = 8 is the box itself;
  // the start is left out because the car is already there.
  for (int i = 1; i <= 8; ++i)
    pilot.route.push_back({from + (to - from) * (float(i) / 8.0f) + glm::vec3(0, 0.5f, 0), 50.0f});
  car.getComponent<engine::CarController>()->setDriver(&pilot);

  double waited = 0.0;
  // The panel opens after the hit and the payment's wait. The limit of 30 s keeps a car that gets
  // stuck from hanging the test.
  while (!run.t.active("rewardPanel") && waited < 30.0) {
    run.t.seconds(0.25);
    waited += 0.25;
  }
  ASSERT_TRUE(run.t.active("rewardPanel"))
      << "the car never reached the box; it stopped at " << car.transform().position().z << " m of " << to.z;
  EXPECT_EQ(run.t.prefs().get(keys::earn), coins + 250);
  EXPECT_EQ(run.t.text("rewardText"), "Congratulations!. You achieved a 250 Coins");
  run.t.frames(1);
  EXPECT_FALSE(run.ctl().gift);
  // A shorter time would mean the box was placed on or next to the car, and the drive would prove
  // nothing.
  EXPECT_GT(waited, 1.0) << "the car drove there";
}

TEST(FreeMode, AutopilotReachesEveryGiftPlaceByItsRouteAndAnswersThePanels) {
  for (int place = 0; place < 3; ++place) {
    SCOPED_TRACE(place);
    // Countdown 30 s, the box at `place`, 100 coins.
    FreeRun run({0, place, 0, 0, 0}, {}, true);
    run.ctl().timer = 0.5f;
    const int32_t coins = run.t.prefs().get(keys::earn);
    // The scene added this driver itself because the autopilot service was set before it was
    // built; the test just watches.
    auto* pilot = run.t.rt().findObjectOfType<FreeModeAutopilot>();
    ASSERT_NE(pilot, nullptr);
    // At most 240 steps of 0.25 s, so a run gets 60 s before it counts as failed.
    for (int i = 0; i < 240 && !pilot->stopped(); ++i) run.t.seconds(0.25);
    ASSERT_TRUE(pilot->stopped()) << "the car is at " << run.ctl().car->transform().position().x << ", "
                                  << run.ctl().car->transform().position().z;
    EXPECT_EQ(run.t.prefs().get(keys::earn), coins + 100);
    // Nobody in this test presses a button, so a closed panel, normal speed and a running
    // countdown show that the pilot gave the answers.
    EXPECT_FALSE(run.t.active("rewardPanel"));
    EXPECT_FLOAT_EQ(run.timeScale(), 1.0f);
    EXPECT_TRUE(run.ctl().countTimer) << "the next countdown runs";
  }
}

TEST(FreeMode, MapFileRefusesFewerThanThreeOfWhatTheGameDrawsFrom) {
  const auto shipped = nlohmann::json::parse(shippedFreeModeJson());
  // The shipped file has to pass first; then each refusal below can be put down to the one change
  // made to it.
  ASSERT_NO_THROW(parseFreeMode(shipped.dump(), "freemode.json"));
  struct Case {
    // The place to cut in the document. The parser's messages name the same place with dots, so
    // /rewards/coins is reported as rewards.coins.
    nlohmann::json::json_pointer list;
    const char* message;
  } cases[] = {
      {nlohmann::json::json_pointer("/countdowns"), "freemode.json: countdowns: holds 2 entries, needs at least 3"},
      {nlohmann::json::json_pointer("/giftPlaces"), "freemode.json: giftPlaces: holds 2 entries, needs at least 3"},
      {nlohmann::json::json_pointer("/rewards/coins"),
       "freemode.json: rewards.coins: holds 2 entries, needs at least 3"},
      {nlohmann::json::json_pointer("/rewards/stars"),
       "freemode.json: rewards.stars: holds 2 entries, needs at least 3"},
      {nlohmann::json::json_pointer("/rewards/score"),
       "freemode.json: rewards.score: holds 2 entries, needs at least 3"},
  };
  for (const Case& c : cases) {
    auto doc = shipped;
    // Cuts the list to two entries, one below the minimum. With three entries this line is enough;
    // with five it leaves four and the loop takes off two more.
    doc[c.list].erase(doc[c.list].size() - 1);
    while (doc[c.list].size() > 2) doc[c.list].erase(doc[c.list].size() - 1);
    try {
      parseFreeMode(doc.dump(), "freemode.json");
      // Reached when the parser did not throw. The failure is noted and the loop goes on, so one
      // run shows all the lists that were wrongly accepted.
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const FreeModeFileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // One damaged value for each kind of mistake. `field` is just a part of the message, enough to
  // show that the parser names the right place.
  struct Bad {
    const char* pointer;
    nlohmann::json value;
    const char* field;
  } bad[] = {{"/rewards/coins/1", "lots", "rewards.coins[1]: expected a whole number"},
             {"/giftPlaces/0/at", nlohmann::json::array({1, 2}), "giftPlaces[0].at: expected [x, y, z]"},
             {"/countdowns/2", -5, "countdowns[2]: expected a number"},
             {"/map/hillRoad/pieces/0/piece", "spiral", "map.hillRoad"},
             {"/giftPlaces/1/yaww", 90, "giftPlaces[1].yaww: unknown field"},
             {"/rewards", nlohmann::json::array({1, 2, 3}), "rewards: expected an object"}};
  for (const Bad& b : bad) {
    auto doc = shipped;
    // Assigning through a JSON pointer replaces a value that exists and adds a key that does not,
    // which is how the misspelt "yaww" gets into the gift place.
    doc[nlohmann::json::json_pointer(b.pointer)] = b.value;
    try {
      parseFreeMode(doc.dump(), "freemode.json");
      ADD_FAILURE() << "accepted " << b.pointer;
    } catch (const FreeModeFileError& e) {
      EXPECT_NE(std::string(e.what()).find(b.field), std::string::npos) << e.what();
    }
  }
}

TEST(FreeMode, SceneWithABadMapFileSaysWhichFieldAndStillDrives) {
  // Declared before the harness, so the folder is still there until the app that reads from it has
  // gone.
  testkit::TempDir dir;
  auto doc = nlohmann::json::parse(shippedFreeModeJson());
  // The message expected below speaks of 2 entries, so this relies on the shipped map having
  // exactly three gift places.
  doc["giftPlaces"].erase(2);
  // The stream is a temporary that closes at the end of the statement, so the file is complete on
  // disk before the scene reads it.
  std::ofstream(dir.path() / "freemode.json") << doc.dump();

  // Starts on another scene so that the file's path can be set before "FreeMode" is built and
  // reads it.
  testkit::Harness t("Main");
  t.rt().setService(std::make_shared<FreeModeFile>(FreeModeFile{dir.path() / "freemode.json"}));
  t.log().expectError("freemode.json: giftPlaces: holds 2 entries, needs at least 3");
  t.frames(2);
  const int32_t coins = t.prefs().get(keys::earn);
  t.rt().loadScene("FreeMode");
  ASSERT_TRUE(t.runUntilScene("FreeMode"));
  t.frames(2);
  EXPECT_TRUE(t.log().contains("giftPlaces: holds 2 entries"));
  ASSERT_NE(freeModeController::instance(), nullptr);
  // The built-in map takes over, and it too has to offer the three places the game draws from.
  EXPECT_GE(freeModeController::instance()->giftPos.size(), 3u);
  EXPECT_TRUE(freeModeController::instance()->countTimer) << "the built-in map still counts down to a gift";
  EXPECT_EQ(t.prefs().get(keys::earn), coins);
}

// The autopilot answers the gift notice by a tap through the UI router: a panel over the screen holds the
// answer back for as long as it stays, and once it goes the tap lands.
TEST(FreeMode, ACoveringPanelHoldsTheAutopilotsTapUntilItGoes) {
  FreeRun run({0, 0, 0, 0, 0}, {}, true);
  // The cover goes up before the box is placed, so the notice opens beneath it and the pilot gets
  // no free moment to tap.
  engine::GameObject& cover = testkit::coverTheScreen(run.t.rt());
  run.ctl().timer = 0.5f;
  run.t.seconds(1.0);
  ASSERT_TRUE(run.t.active("girlPanel"));
  // At the notice's 0.2 speed five seconds are still one second of game time, so the pilot has had
  // time to try.
  run.t.seconds(5.0);
  EXPECT_TRUE(run.t.active("girlPanel")) << "answered through the cover";
  run.t.rt().destroy(cover);
  // Leaves time for the next tap, which nothing covers any more.
  run.t.seconds(2.0);
  EXPECT_FALSE(run.t.active("girlPanel"));
}
