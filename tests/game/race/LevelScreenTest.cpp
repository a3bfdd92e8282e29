// What a player sees of a running level: which piece of the screen is drawn over
// which (the order the painter uses), what a banner leaves in view, and where the
// driving camera looks after a crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/sdk/ads/AdScreens.h"
#include "engine/sdk/ads/AdSdks.h"
#include "engine/ui/UiTree.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/ChaseCamera.h"
#include "engine/world/RenderWorld.h"
#include "game/freedrive/freeModeController.h"
#include "game/race/Booster.h"
#include "game/race/GamePlayController.h"
#include "game/race/playercontroller.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"
#include "tests/support/LevelStart.h"

using namespace game;

namespace {
// Ads are off unless a test asks for them, so no banner or interstitial covers the screen by
// chance; the tests about ads pass "always".
testkit::HarnessOptions level(std::string ads = "off") {
  return testkit::levelStart({.tunedCar = true, .ads = std::move(ads)});
}

// Every active UI object in the order it is painted, with its rectangle.
std::vector<engine::UiNode> painted(testkit::Harness& t) {
  // The canvases come in draw order and their nodes are appended to one flat list, so comparing
  // two indices tells which object lies on top even when they sit on different canvases. The list
  // is a snapshot: after the screen changes it has to be taken again.
  std::vector<engine::UiNode> out;
  auto* world = t.rt().service<engine::RenderWorld>();
  if (!world) return out;
  for (engine::Canvas* c : engine::drawOrderCanvases(*world))
    engine::walkCanvas(*c, [&](const engine::UiNode& n) {
      out.push_back(n);
      return true;
    });
  return out;
}

// The first node with the name wins. An object that is not painted gives -1, which is below any
// real index, so a test that compares against it has to make sure first that the lower object is
// there.
int paintIndex(const std::vector<engine::UiNode>& nodes, const std::string& name) {
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].object->name() == name) return int(i);
  return -1;
}

// A name that is not painted gives a default Rect. Tests that rely on a rectangle being real check
// its width first, as for the badge and the banner.
engine::Rect rectOf(const std::vector<engine::UiNode>& nodes, const std::string& name) {
  const int i = paintIndex(nodes, name);
  return i < 0 ? engine::Rect{} : nodes[std::size_t(i)].rect;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: with a from x
// 0 to 10 and b starting at x 10, b.x < a.x + a.w is 10 < 10, which is false.
bool overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Makes a trigger with the given tag, set well away from the origin and 200 below it. The tests
// hand it to onTriggerEnter themselves, so the contact happens at an exact moment and does not
// depend on driving the car there.
engine::Collider& volume(testkit::Harness& t, const std::string& tag, const std::string& name) {
  auto& o = t.rt().createObject(name);
  o.setTag(tag);
  o.transform().setPosition({500, -200, 500});
  auto& c = o.addComponent<engine::BoxCollider>();
  c.isTrigger = true;
  return c;
}

// Needs a running level that has already put its car on the road, as it dereferences both the
// controller and the car.
engine::GameObject& car() { return *GamePlayController::instance()->car.get(); }
}  // namespace

// Opens the three panels in turn, each in a fresh harness, because a paused, failed or finished
// run would carry over into the next case.
TEST(LevelScreen, TotalsBarIsPaintedOverEachPanelShadeAndClearOfItsBadge) {
  struct Case {
    const char* panel;
    std::function<void(testkit::Harness&)> open;
  };
  const std::vector<Case> cases = {
      {"pausPanel",
       [](testkit::Harness& t) {
         // The panel follows the press by 3 s; 3.1 s steps just past that.
         t.press("Paus");
         t.seconds(3.1);
       }},
      {"failPanel",
       [](testkit::Harness& t) {
         GamePlayController::instance()->Fail();
         t.seconds(3.1);
       }},
      {"completePanel",
       [](testkit::Harness& t) {
         // Calling Complete() directly skips the 0.5 s between the finish line and the overlay, so
         // "Claim" is up after 2 s and not 2.5 s. The run time and the win are set by hand since
         // nothing was driven. The last 1.1 s lets the claim go through to the result.
         auto& gp = *GamePlayController::instance();
         gp.timer = 30.0f;
         gp.isWin = true;
         gp.Complete();
         t.seconds(2.05);
         t.press("Claim");
         t.seconds(1.1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    testkit::Harness t(level());
    // Runs past the intro countdown, whose camera is still showing after 1 s, so that the driving
    // controls are up.
    t.seconds(3.5);
    c.open(t);
    ASSERT_TRUE(t.active(c.panel));
    ASSERT_TRUE(t.active("upperBar"));
    const auto nodes = painted(t);
    const engine::Rect badge = rectOf(nodes, std::string(c.panel) + "Badge");
    const engine::Rect box = rectOf(nodes, std::string(c.panel) + "Box");
    ASSERT_GT(badge.w, 0.0f);
    for (const char* pill : {"totalCoinsShowPill", "totalScorShowPill", "StarTextPill"})
      EXPECT_GT(paintIndex(nodes, pill), paintIndex(nodes, c.panel)) << pill << " is dimmed by the panel's shade";
    // Nothing of the bar lies over the panel or its badge.
    engine::GameObject* bar = t.find("upperBar");
    for (const auto& n : nodes) {
      // Only nodes with an Image or a Text count. A plain container draws nothing, and its
      // rectangle may cross the panel with nothing to be seen there.
      if (!n.object->getComponent<engine::Image>() && !n.object->getComponent<engine::Text>()) continue;
      // Climbs from the node itself through its parents to find out whether it belongs to the bar,
      // at whatever depth, and stops at the first match.
      for (engine::Transform* p = &n.object->transform(); p; p = p->parent())
        if (&p->gameObject() == bar) {
          EXPECT_FALSE(overlap(n.rect, badge)) << n.object->name() << " runs over the panel's badge";
          EXPECT_FALSE(overlap(n.rect, box)) << n.object->name() << " runs over the panel";
          break;
        }
    }
  }
}

// The gauge must be painted before the face and the icon, and be wider than the face with the same
// centre. Then the face covers its middle and only a ring stays in view.
TEST(LevelScreen, NitroGaugeIsARimAroundTheButtonFaceAndItsIcon) {
  testkit::Harness t(level());
  t.seconds(3.5);
  playercontroller::instance()->onTriggerEnter(volume(t, "NOS", "NosPickup"));
  ASSERT_TRUE(t.hold("NOS"));
  t.frames(1);
  const auto nodes = painted(t);
  const int gauge = paintIndex(nodes, "fillNos");
  // Without this a missing gauge would be -1, and the order checks below would pass for any face
  // that is painted.
  ASSERT_GE(gauge, 0);
  for (const char* face : {"NOSFace", "NOSIcon"}) EXPECT_GT(paintIndex(nodes, face), gauge) << face;
  const engine::Rect g = rectOf(nodes, "fillNos"), f = rectOf(nodes, "NOSFace");
  EXPECT_LT(f.w, g.w) << "the gauge shows as a ring outside the face";
  EXPECT_NEAR(f.center().x, g.center().x, 0.5f);
  EXPECT_NEAR(f.center().y, g.center().y, 0.5f);
  t.release("NOS");
}

TEST(LevelScreen, BottomBannerLeavesTheSpeedReadoutAndTheControlsInView) {
  testkit::Harness t(level());
  t.seconds(3.5);
  // The level runs with ads off, so the test places the banner through its own AdScreens on the
  // same runtime. The id 7 comes back in the object's name, "AdBanner7".
  engine::ads::AdScreens screens(t.rt());
  screens.placeBanner(7, "brisa", engine::ads::AdFormat::Banner, engine::ads::BannerPosition::Bottom);
  screens.setBannerShown(7, true);
  t.frames(1);
  const auto nodes = painted(t);
  const engine::Rect banner = rectOf(nodes, "AdBanner7");
  ASSERT_GT(banner.w, 0.0f);
  for (const char* hud : {"HudSpeed", "left", "right", "brake", "accelarator"})
    EXPECT_FALSE(overlap(rectOf(nodes, hud), banner)) << hud;
}

TEST(LevelScreen, AfterACrashTheCameraHoldsStillUntilTheReviveBringsItBackToTheCar) {
  testkit::Harness t(level());
  t.seconds(3.5);
  engine::GameObject* cam = t.find("vrocCamera");
  ASSERT_NE(cam, nullptr);
  playercontroller::instance()->onTriggerEnter(volume(t, "gameover", "CrashZone"));
  // Taken right after the crash and before the car is moved, so any later drift of the camera
  // shows as a distance from here.
  const glm::vec3 heldAt = cam->transform().position();
  // The car drops far under the track, as off the edge of a sky level.
  auto* cc = car().getComponent<engine::CarController>();
  // A drop of 60 is far beyond the 0.01 allowed below, so a camera that followed even slightly
  // would be caught.
  cc->teleport(car().transform().position() + glm::vec3(0, -60, 0), car().transform().rotation());
  t.seconds(2.0);
  EXPECT_LT(glm::distance(cam->transform().position(), heldAt), 0.01f) << "the camera followed the fall";
  // Together with the 2 s above this makes 3.2 s since the crash, just past the 3 s before the
  // fail panel.
  t.seconds(1.2);
  ASSERT_TRUE(t.active("failPanel"));

  GamePlayController::instance()->ReviveReward();
  t.frames(3);
  // With the camera still at its held spot and the car left 60 below it, the distance would be
  // well over 15; the limit leaves room for the normal chase distance.
  EXPECT_LT(glm::distance(cam->transform().position(), car().transform().position()), 15.0f)
      << "the revived car drives on out of sight";
}

// A revive returns to driving: the fail panel's top banner must not stay over the HUD and the
// steering-scheme buttons.
TEST(LevelScreen, ReviveTakesTheFailPanelsTopBannerAwayFromTheHud) {
  testkit::Harness t(level("always"));
  t.seconds(3.5);
  GamePlayController::instance()->Fail();
  t.seconds(3.1);
  ASSERT_TRUE(t.active("failPanel"));
  t.seconds(6.0);  // the interstitial over the fail panel runs to its close button
  // Pressed only if the button is up, so the test goes on when no interstitial was shown.
  if (t.active("AdClose")) t.press("AdClose");
  t.seconds(1.0);
  // Paints the screen anew on each call, since the banner and the HUD change between calls. rfind
  // with position 0 matches only names that begin with "AdBanner", whatever id follows.
  auto topBannerOver = [&](const char* what) {
    const auto nodes = painted(t);
    const engine::Rect target = rectOf(nodes, what);
    for (const auto& n : nodes)
      if (n.object->name().rfind("AdBanner", 0) == 0 && overlap(n.rect, target)) return true;
    return false;
  };
  // Proves that a banner was up before the revive; otherwise the checks after it would pass with
  // nothing to take away.
  ASSERT_GT(t.rt().service<engine::ads::AdSdks>()->screens()->topBandShare(), 0.0f)
      << "the fail panel shows its top banner";
  GamePlayController::instance()->ReviveReward();
  t.seconds(1.0);
  ASSERT_TRUE(t.active("HudTop"));
  for (const char* hud : {"HudTop", "Tilday", "Steering", "Paus"}) EXPECT_FALSE(topBannerOver(hud)) << hud;
}

// Walks through the three states in order: no pickup, pickup without a press, button held. The
// pickup alone must not light the flame, and letting go must put it out by the next frame.
TEST(LevelScreen, NitroFlameBurnsOnlyWhileTheButtonIsHeld) {
  testkit::Harness t(level());
  t.seconds(3.5);
  engine::GameObject* flame = t.findAny("NosPartical");
  ASSERT_NE(flame, nullptr);
  EXPECT_FALSE(flame->activeInHierarchy()) << "before any pickup";
  playercontroller::instance()->onTriggerEnter(volume(t, "NOS", "NosPickup"));
  t.frames(2);
  EXPECT_FALSE(flame->activeInHierarchy()) << "after the pickup, before the press";
  ASSERT_TRUE(t.hold("NOS"));
  t.frames(1);
  EXPECT_TRUE(flame->activeInHierarchy());
  t.release("NOS");
  t.frames(1);
  EXPECT_FALSE(flame->activeInHierarchy());
}

// "Paus" waits 3 s before the panel; a finish or a crash in that time ends the run, and the pause
// must not come over its panels with the game frozen.
TEST(LevelScreen, AFinishOrACrashDuringThePauseWaitTakesOverFromThePause) {
  struct Case {
    const char* zone;
    const char* panel;
    double panelAfter;  // seconds after the zone: 0.5 + 2 to the claim, 3 to the fail panel
  };
  // The zone is entered 1 s into the pause wait, so the checks come 3.6 s after the press for the
  // finish (1 + 2.6) and 4.1 s for the crash (1 + 3.1). Both are past the 3 s at which the pause
  // panel would have come up.
  for (const Case& c : {Case{"Finish", "completePanel", 2.6}, Case{"gameover", "failPanel", 3.1}}) {
    SCOPED_TRACE(c.zone);
    testkit::Harness t(level());
    t.seconds(3.5);
    t.press("Paus");
    t.seconds(1.0);
    auto& zone = volume(t, c.zone, std::string(c.zone) + "Zone");
    if (std::string(c.zone) == "Finish") {
      auto& camAt = t.rt().createObject("FinishCameraSpot");
      camAt.setTag("FinishCameraPos");
    }
    playercontroller::instance()->onTriggerEnter(zone);
    t.seconds(c.panelAfter);
    EXPECT_FALSE(t.active("pausPanel"));
    EXPECT_TRUE(t.active(c.panel));
    if (std::string(c.zone) == "Finish") {
      // The pause panel sets timeScale to 0, so 1 here shows that its freeze does not hold. The
      // claim must then still reach the result.
      EXPECT_EQ(t.rt().time().timeScale, 1.0f);
      t.press("Claim");
      t.seconds(1.1);
      EXPECT_TRUE(GamePlayController::instance()->resultShown());
    }
  }
}

TEST(LevelScreen, PauseInTheHalfSecondAfterTheFinishLineDoesNothing) {
  testkit::Harness t(level());
  t.seconds(3.5);
  auto& camAt = t.rt().createObject("FinishCameraSpot");
  camAt.setTag("FinishCameraPos");
  playercontroller::instance()->onTriggerEnter(volume(t, "Finish", "FinishZone"));
  // The press itself has to land, which shows that the button was still within reach and that the
  // game turned the pause down.
  ASSERT_TRUE(t.press("Paus"));
  EXPECT_FALSE(t.active("loading")) << "the finish's own overlay comes after 0.5 s";
  // Steps just past the 0.5 s; with the 2 s further down it makes 2.6 s, past the 2.5 s at which
  // the complete panel is due.
  t.seconds(0.6);
  EXPECT_TRUE(t.active("LoadingPanel1")) << "the finish overlay, not the pause one";
  EXPECT_FALSE(t.active("LoadingPanel2"));
  t.seconds(2.0);
  EXPECT_TRUE(t.active("completePanel"));
  EXPECT_FALSE(t.active("pausPanel"));
}

// "Resume" after a pause shows an interstitial over the running level: the run waits under it
// instead of driving on blind with the clock running.
TEST(LevelScreen, TheRunStandsStillUnderAFullScreenAdAndGoesOnAtItsOwnSpeedAfter) {
  testkit::Harness t(level("always"));
  t.seconds(3.5);
  // The pedal stays held through the pause and the ad, so the car has a reason to move and
  // standing still under the ad means something.
  ASSERT_TRUE(t.hold("accelarator"));
  t.seconds(1.0);
  t.press("Paus");
  t.seconds(3.1);
  ASSERT_TRUE(t.active("pausPanel"));
  t.press("Resume");
  t.frames(2);
  ASSERT_TRUE(t.active("AdInterstitial"));
  auto& gp = *GamePlayController::instance();
  // Read once the ad is already up, so the frames between "Resume" and the ad do not count against
  // the run.
  const float timerAt = gp.timer;
  const glm::vec3 carAt = car().transform().position();
  t.seconds(2.0);
  // The timer must be exactly equal, as a stopped clock adds nothing; the car's position gets a
  // small tolerance.
  EXPECT_EQ(gp.timer, timerAt) << "the run timer counted the ad";
  EXPECT_LT(glm::distance(car().transform().position(), carAt), 0.05f) << "the car drove on under the ad";
  // Brings the ad to 6 s on screen, by which time its close button can be pressed.
  t.seconds(4.0);
  ASSERT_TRUE(t.press("AdClose"));
  t.frames(2);
  EXPECT_EQ(t.rt().time().timeScale, 1.0f);
  t.seconds(0.5);
  EXPECT_GT(gp.timer, timerAt);
  t.release("accelarator");
}

TEST(LevelScreen, FreeDriveCountdownWaitsUnderTheInterstitialOfResume) {
  testkit::Harness t(
      testkit::HarnessOptions{"FreeMode", {}, [](Prefs p) { p.set(keys::TutStates, 16); }, {}, "always"});
  t.seconds(1.0);
  t.press("Paus");
  t.seconds(2.0);  // the pause asks for the interstitial that "Resume" shows
  t.press("Resume");
  t.frames(2);
  ASSERT_TRUE(t.active("AdInterstitial"));
  auto* fm = freeModeController::instance();
  ASSERT_NE(fm, nullptr);
  // This timer counts down, unlike the level's run timer, so after the ad it has to be smaller
  // than here.
  const float left = fm->timer;
  t.seconds(2.0);
  EXPECT_EQ(fm->timer, left) << "the gift countdown ran under the ad";
  t.seconds(4.0);
  ASSERT_TRUE(t.press("AdClose"));
  t.frames(2);
  EXPECT_EQ(t.rt().time().timeScale, 1.0f);
  t.seconds(0.5);
  EXPECT_LT(fm->timer, left);
}

TEST(LevelScreen, TheTutorialClaimHintLeavesTheFiguresInViewAndGoesWithADoubledClaimToo) {
  testkit::HarnessOptions o = level();
  // The lambda keeps its own copy of the earlier seed, taken before o.seed is replaced; calling
  // o.seed inside it would call itself. The earlier seed runs first so that the tutorial state set
  // here is the one that stays.
  o.seed = [seed = o.seed](Prefs p) {
    seed(p);
    p.set(keys::TutStates, 8);
  };
  testkit::Harness t(o);
  t.seconds(3.5);
  auto& gp = *GamePlayController::instance();
  gp.timer = 30.0f;
  gp.isWin = true;
  gp.Complete();
  t.seconds(2.05);
  ASSERT_TRUE(t.active("LevelTut2"));
  // The list is taken while the hint and the figures are on screen together, before the claim
  // changes either.
  const auto nodes = painted(t);
  const engine::Rect hint = rectOf(nodes, "LevelTut2");
  for (const char* shown : {"levelNumber", "timetext", "BestTime", "coinsText", "scoreText", "Claim", "Claim*2",
                            "cliamText0", "cliamText1"})
    EXPECT_FALSE(overlap(hint, rectOf(nodes, shown))) << "the hint covers " << shown;
  t.press("Claim*2");
  gp.Claim2();  // as the reward manager does once the rewarded ad was watched
  EXPECT_FALSE(t.active("LevelTut2"));
  // Checked a second time after the result is up, because the step from claim to result must not
  // bring the hint back.
  t.seconds(1.1);
  EXPECT_TRUE(gp.resultShown());
  EXPECT_FALSE(t.active("LevelTut2")) << "the claim hint stays over the result";
}

// An empty gauge hides the nitro button; the chase camera it pulled back must still come home.
TEST(LevelScreen, ChaseCameraComesBackAfterTheGaugeRunsEmpty) {
  testkit::Harness t(level());
  t.seconds(3.5);
  playercontroller::instance()->onTriggerEnter(volume(t, "NOS", "NosPickup"));
  ASSERT_TRUE(t.hold("NOS"));
  auto* chase = t.find("vrocCamera")->getComponent<engine::ChaseCamera>();
  // The distance the camera keeps without a boost, used as the reference for both the pull back
  // and the return.
  const float home = Booster::cameraPos1;
  // The button goes away while the finger is still on it, so the boost ends without a release;
  // that is the case under test.
  t.seconds(6.5);  // a full gauge lasts about 5.9 s
  EXPECT_FALSE(t.active("NOS"));
  EXPECT_GT(chase->distance, home + 1.0f) << "pulled back while boosting";
  t.release("NOS");
  // Gives the camera time to ease back, and the check allows 0.01 for what is left of that
  // movement.
  t.seconds(3.0);
  EXPECT_LE(chase->distance, home + 0.01f);
}

namespace {
TEST(LevelScreen, TheDrivingTipShowsOnTheLoadingScreenOnlyNotOverTheFinishPauseOrCrash) {
  testkit::Harness t(level());
  t.frames(2);
  for (int k = 0; k < 4; ++k) {
    const std::string panel = "LoadingPanel" + std::to_string(k);
    for (const char* part : {"Tip", "TipIcon"}) {
      engine::GameObject* o = t.findAny(panel + part);
      ASSERT_NE(o, nullptr) << panel << part;
      // activeSelf reads the object's own switch, so the answer holds for panels 1 to 3 although
      // their overlays are not up at this moment.
      EXPECT_EQ(o->activeSelf(), k == 0) << panel << part;
    }
  }
}
}  // namespace

namespace {
// At racing speed the car would cross a fixed finish camera's view in half a second.
TEST(LevelScreen, TheFinishCameraKeepsTheCoastingCarInThePicture) {
  testkit::Harness t(level());
  t.seconds(3.5);
  // Four seconds on the pedal bring the car up to speed, so a camera that did not turn with it
  // would soon lose it.
  ASSERT_TRUE(t.hold("accelarator"));
  t.seconds(4.0);
  playercontroller::instance()->onTriggerEnter(volume(t, "Finish", "FinishZone"));
  engine::GameObject* cam = t.find("FinishCamera");
  ASSERT_NE(cam, nullptr);
  for (int k = 0; k < 3; ++k) {
    t.seconds(0.4);
    const glm::vec3 toCar = glm::normalize(car().transform().position() - cam->transform().position());
    // The dot product of two unit vectors is the cosine of the angle between them; above 0.98 the
    // car is within about 11 degrees of the middle of the view. It is sampled at 0.4, 0.8 and 1.2
    // s.
    EXPECT_GT(glm::dot(cam->transform().forward(), toCar), 0.98f) << "after " << 0.4 * (k + 1) << " s";
  }
  t.release("accelarator");
}
}  // namespace
