// The keyboard and the gamepad on a level and in free drive: Esc or Start
// pause and resume, R restarts from the pause panel only, Space holds the
// nitro button, C or the pad's Y holds the rear view; every press goes through the UI router, so a key does nothing
// to a button a finger could not reach.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/vehicle/ChaseCamera.h"
#include "game/race/Booster.h"
#include "game/race/GamePlayController.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"
#include "tests/support/LevelStart.h"

using namespace game;

namespace {
testkit::HarnessOptions scene(const char* name) { return testkit::levelStart({.scene = name}); }

// One device's pause control, pressed for a frame and let go the next, as a person taps it.
struct Pause {
  const char* label;
  bool pad;
};
constexpr Pause kPauses[] = {{"Esc", false}, {"gamepad Start", true}};

void set(testkit::Harness& t, const Pause& p, bool down) {
  auto* in = t.rt().service<engine::Input>();
  in->beginFrame();
  if (p.pad)
    in->setPadButton("start", down);
  else
    in->setKey("Escape", down);
  t.frames(1);
}
void tap(testkit::Harness& t, const Pause& p) {
  set(t, p, true);
  set(t, p, false);
}
void key(testkit::Harness& t, const char* name, bool down) {
  auto* in = t.rt().service<engine::Input>();
  in->beginFrame();
  in->setKey(name, down);
  t.frames(1);
}
}  // namespace

TEST(LevelKeys, EscOrStartPausesALevelOnceAndResumesFromThePanel) {
  for (const Pause& p : kPauses) {
    SCOPED_TRACE(p.label);
    testkit::Harness t(scene("LevelsScene"));
    t.seconds(3.5);
    tap(t, p);
    EXPECT_TRUE(t.active("loading")) << "the pause overlay runs its 3 s";
    EXPECT_EQ(GamePlayController::instance()->isLevelPaused, 1);
    t.seconds(1.0);
    tap(t, p);  // the overlay covers "Paus": no second pause, and nothing to resume yet
    t.seconds(2.1);
    ASSERT_TRUE(t.active("pausPanel"));
    EXPECT_EQ(t.rt().time().timeScale, 0.0f);
    t.seconds(3.5);
    EXPECT_TRUE(t.active("pausPanel")) << "a stacked pause step would have run again";
    tap(t, p);
    EXPECT_FALSE(t.active("pausPanel"));
    EXPECT_EQ(t.rt().time().timeScale, 1.0f);
  }
}

TEST(LevelKeys, FreeDrivePausesAtOnceAndResumes) {
  for (const Pause& p : kPauses) {
    SCOPED_TRACE(p.label);
    testkit::Harness t(scene("FreeMode"));
    t.seconds(1.0);
    tap(t, p);
    ASSERT_TRUE(t.active("pausPanel"));
    EXPECT_EQ(t.rt().time().timeScale, 0.0f);
    tap(t, p);
    EXPECT_FALSE(t.active("pausPanel"));
    EXPECT_EQ(t.rt().time().timeScale, 1.0f);
  }
}

TEST(LevelKeys, RRestartsOnlyFromThePausePanel) {
  struct Case {
    const char* scene;
    const char* panel;  // what is up when R is pressed; empty: driving
    bool restarts;
  };
  for (const Case& c :
       {Case{"LevelsScene", "", false}, Case{"LevelsScene", "failPanel", false}, Case{"LevelsScene", "pausPanel", true},
        Case{"FreeMode", "", false}, Case{"FreeMode", "pausPanel", true}}) {
    SCOPED_TRACE(std::string(c.scene) + " with " + (*c.panel ? c.panel : "no panel"));
    testkit::Harness t(scene(c.scene));
    t.seconds(3.5);
    if (std::string(c.panel) == "pausPanel") {
      tap(t, kPauses[0]);
      t.seconds(3.1);
      ASSERT_TRUE(t.active("pausPanel"));
    } else if (std::string(c.panel) == "failPanel") {
      GamePlayController::instance()->Fail();
      t.seconds(3.1);
      ASSERT_TRUE(t.active("failPanel"));
    }
    t.rt().createObject("BeforeR");  // goes with the scene if R reloads it
    key(t, "R", true);
    key(t, "R", false);
    t.frames(2);
    EXPECT_EQ(t.findAny("BeforeR") == nullptr, c.restarts);
    if (c.restarts) {
      EXPECT_FALSE(t.active("pausPanel"));
      EXPECT_EQ(t.rt().time().timeScale, 1.0f);
    } else if (*c.panel) {
      EXPECT_TRUE(t.active(c.panel)) << "R is not a key of this panel";
    }
  }
}

TEST(LevelKeys, SpaceIsTheNitroFingerAndACoveredButtonTakesNoKey) {
  testkit::Harness t(scene("LevelsScene"));
  t.seconds(3.5);
  t.findAny("NOS")->setActive(true);
  key(t, "Space", true);
  EXPECT_TRUE(Booster::instance()->held());
  EXPECT_TRUE(t.findAny("NOS")->getComponent<engine::Button>()->pressed) << "pressed as a finger presses it";
  key(t, "Space", false);
  EXPECT_FALSE(Booster::instance()->held());

  // The pause panel lies over the driving controls: Space reaches no button under it.
  tap(t, kPauses[0]);
  t.seconds(3.1);
  ASSERT_TRUE(t.active("pausPanel"));
  ASSERT_FALSE(t.unreachable("NOS").empty());
  key(t, "Space", true);
  EXPECT_FALSE(Booster::instance()->held());
  key(t, "Space", false);

  // Let go with the nitro held when the panel covers it: the router lets go too.
  tap(t, kPauses[0]);
  ASSERT_FALSE(t.active("pausPanel"));
  key(t, "Space", true);
  ASSERT_TRUE(Booster::instance()->held());
  t.findAny("NOS")->setActive(false);
  t.frames(2);
  EXPECT_FALSE(Booster::instance()->held()) << "a hidden hold button must not stick";
  key(t, "Space", false);
}

namespace {
// The camera the picture comes from: of the enabled ones, the one drawn last.
const engine::Camera* shownCamera(testkit::Harness& t) {
  const engine::Camera* best = nullptr;
  for (const engine::Camera* c : t.rt().findObjectsOfType<engine::Camera>())
    if (c->enabled && (!best || c->depth >= best->depth)) best = c;
  return best;
}
// How the picture's view lines up with the car's nose on the ground: 1 along it, -1 looking back.
float viewAlongCar(testkit::Harness& t) {
  const engine::Camera* cam = shownCamera(t);
  auto* chase = t.rt().findObjectOfType<engine::ChaseCamera>();
  if (!cam || !chase || !chase->target()) return 0.0f;
  auto flat = [](glm::vec3 v) { return glm::normalize(glm::vec3(v.x, 0.0f, v.z)); };
  return glm::dot(flat(cam->transform().forward()), flat(chase->target()->transform().forward()));
}
void rearControl(testkit::Harness& t, bool pad, bool down) {
  auto* in = t.rt().service<engine::Input>();
  in->beginFrame();
  if (pad)
    in->setPadButton("y", down);
  else
    in->setKey("C", down);
  t.frames(2);
}
}  // namespace

TEST(LevelKeys, RearViewLooksBackWhileHeldAndOnlyWhileTheCarCanBeDriven) {
  struct Case {
    const char* scene;
    bool pad;
    const char* when;  // "driving", "intro" (the countdown's camera) or "pausPanel"
    bool rear;
  };
  for (const Case& c : {Case{"LevelsScene", false, "driving", true}, Case{"LevelsScene", true, "driving", true},
                        Case{"FreeMode", false, "driving", true}, Case{"LevelsScene", false, "intro", false},
                        Case{"LevelsScene", false, "pausPanel", false}, Case{"FreeMode", false, "pausPanel", false}}) {
    SCOPED_TRACE(std::string(c.scene) + (c.pad ? " pad Y " : " key C ") + c.when);
    testkit::Harness t(scene(c.scene));
    t.seconds(std::string(c.when) == "intro" ? 1.0 : 3.5);
    if (std::string(c.when) == "pausPanel") {
      tap(t, kPauses[0]);
      t.seconds(3.1);
      ASSERT_TRUE(t.active("pausPanel"));
    }
    const engine::Camera* before = shownCamera(t);
    ASSERT_NE(before, nullptr);
    if (std::string(c.when) == "driving") {
      EXPECT_GT(viewAlongCar(t), 0.7f) << "the chase camera looks ahead";
    }

    rearControl(t, c.pad, true);
    t.seconds(0.5);
    if (c.rear) {
      EXPECT_EQ(shownCamera(t)->gameObject().name(), "RearCamera");
      EXPECT_LT(viewAlongCar(t), -0.7f) << "the view looks back along the car";
      EXPECT_FALSE(t.findAny("vrocCamera")->getComponent<engine::Camera>()->enabled) << "one picture drawn, not two";
    } else {
      EXPECT_EQ(shownCamera(t), before) << "no rear view behind a panel or in the intro";
    }

    rearControl(t, c.pad, false);
    EXPECT_EQ(shownCamera(t), before) << "let go, the picture is back where it was";
    if (std::string(c.when) == "driving") {
      EXPECT_GT(viewAlongCar(t), 0.7f);
    }
  }
}

TEST(LevelKeys, TheCarDrivesWithTheRearViewHeld) {
  testkit::Harness t(scene("LevelsScene"));
  t.seconds(3.5);
  engine::GameObject* car = GamePlayController::instance()->car.get();
  ASSERT_NE(car, nullptr);
  const glm::vec3 from = car->transform().position();
  auto* in = t.rt().service<engine::Input>();
  in->beginFrame();
  in->setKey("C", true);
  in->setKey("W", true);
  t.seconds(2.0);
  EXPECT_EQ(shownCamera(t)->gameObject().name(), "RearCamera");
  EXPECT_GT(glm::length(car->transform().position() - from), 5.0f) << "the accelerator still takes the key";
  in->beginFrame();
  in->setKey("C", false);
  in->setKey("W", false);
  t.frames(2);
}
