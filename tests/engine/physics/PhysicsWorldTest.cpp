/*
 * Runs small scenes through a Runtime with a PhysicsWorld and checks trigger events, resting
 * contact, body counts, raycasts and the pose a Transform shows between steps. Each scene installs
 * the world first, then creates objects with colliders and, where they should move or be noticed
 * by triggers, a Rigidbody, and then runs frames. TriggerLog sits on an object and gathers its
 * callbacks in order, so a missing, repeated or misplaced event shows up as a different list.
 * Tests with zero gravity keep movement down to what the test itself sets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConvexCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {
using namespace engine;

// The collider passed to a callback is the other party's, so the zone's log names the mover and
// the mover's log names the zone.
struct TriggerLog : Behaviour {
  std::vector<std::string> events;  // "enter Other" / "exit Other"
  void onTriggerEnter(Collider& c) override { events.push_back("enter " + c.gameObject().name()); }
  void onTriggerExit(Collider& c) override { events.push_back("exit " + c.gameObject().name()); }
};

// No Rigidbody is added, which is what makes the box static: it counts as a body and can be hit,
// but sets off no trigger.
GameObject& staticBox(Runtime& rt, const char* name, glm::vec3 at, glm::vec3 size) {
  GameObject& o = rt.createObject(name);
  o.transform().setPosition(at);
  o.addComponent<BoxCollider>().size = size;
  return o;
}

// Both ways of moving are covered: a dynamic body is driven by its velocity, a kinematic one by
// writing its Transform before each tick.
TEST(PhysicsTriggers, EnterAndExitOncePerCrossingOnBothObjects) {
  struct Case {
    const char* name;
    bool kinematic;
  };
  for (Case c : {Case{"dynamic", false}, Case{"kinematic", true}}) {
    Runtime rt;
    PhysicsWorld::install(rt, {0, 0, 0});
    GameObject& zone = rt.createObject("Zone");
    zone.setTag("Checkpoint");
    auto& zc = zone.addComponent<BoxCollider>();
    zc.isTrigger = true;
    zc.size = {4, 4, 2};
    auto& zoneLog = zone.addComponent<TriggerLog>();

    GameObject& mover = rt.createObject("Mover");
    mover.transform().setPosition({0, 0, -6});
    mover.addComponent<BoxCollider>().size = {1, 1, 1};
    auto& rb = mover.addComponent<Rigidbody>();
    rb.setKinematic(c.kinematic);
    auto& moverLog = mover.addComponent<TriggerLog>();
    // One tick with the mover still outside, so the first enter comes from movement and not from
    // where it was created.
    rt.tick();

    // There and back again: two crossings, one in each direction.
    for (float dir : {1.0f, -1.0f}) {
      // 60 ticks of 0.2 carry the mover 12 units, from z = -6 to 6 and then back. The zone reaches
      // 1 from its centre and the mover 0.5, so they overlap only within 1.5 of the middle and
      // each pass starts and ends clear. At 60 ticks a second a velocity of 12 gives the same 0.2.
      for (int i = 0; i < 60; ++i) {
        if (c.kinematic)
          mover.transform().setPosition(mover.transform().position() + glm::vec3(0, 0, dir * 0.2f));
        else
          rb.setVelocity({0, 0, dir * 12.0f});
        rt.tick();
      }
    }
    // One pair for each pass. An event repeated on every tick of overlap, or a second one from
    // another contact point, would lengthen the list.
    std::vector<std::string> twice = {"enter Mover", "exit Mover", "enter Mover", "exit Mover"};
    EXPECT_EQ(zoneLog.events, twice) << c.name;
    std::vector<std::string> other = {"enter Zone", "exit Zone", "enter Zone", "exit Zone"};
    EXPECT_EQ(moverLog.events, other) << c.name;
  }
}

TEST(PhysicsTriggers, StaticGeometryAndDisabledBehavioursGetNoEvents) {
  Runtime rt;
  PhysicsWorld::install(rt, {0, 0, 0});
  GameObject& zone = rt.createObject("Zone");
  auto& zc = zone.addComponent<BoxCollider>();
  zc.isTrigger = true;
  zc.size = {4, 4, 4};
  auto& log = zone.addComponent<TriggerLog>();
  auto& off = zone.addComponent<TriggerLog>();
  // This second log shares the object and the collider with the first, so its enabled flag is the
  // only difference between them.
  off.setEnabled(false);
  // The wall overlaps the zone from the start, as the ball does; only the ball has a Rigidbody, so
  // only the ball may be reported.
  staticBox(rt, "Wall", {0, 0, 0}, {1, 1, 1});
  GameObject& ball = rt.createObject("Ball");
  ball.addComponent<BoxCollider>();
  ball.addComponent<Rigidbody>();
  rt.runFrames(5);
  EXPECT_EQ(log.events, std::vector<std::string>{"enter Ball"});
  EXPECT_TRUE(off.events.empty());
}

// Unlike a collider that is switched off, a destroyed object gives no exit, so a handler is not
// called with a collider whose object is going away. Code that counts who is inside can't wait for
// an exit here.
TEST(PhysicsTriggers, DestroyingAnObjectInsideDropsItSilently) {
  Runtime rt;
  PhysicsWorld::install(rt, {0, 0, 0});
  GameObject& zone = rt.createObject("Zone");
  zone.addComponent<BoxCollider>().isTrigger = true;
  zone.getComponent<BoxCollider>()->size = {4, 4, 4};
  auto& log = zone.addComponent<TriggerLog>();
  GameObject& coin = rt.createObject("Coin");
  coin.addComponent<BoxCollider>();
  coin.addComponent<Rigidbody>().setKinematic(true);
  rt.runFrames(3);
  // Proves the coin was inside before it is destroyed; without this the silent removal below would
  // prove nothing.
  ASSERT_EQ(log.events.size(), 1u);
  auto* world = PhysicsWorld::of(rt);
  // Taken before the destroy, so the check covers the one body that goes and does not depend on
  // whether the zone is counted.
  std::size_t before = world->bodyCount();
  rt.destroy(coin);
  rt.runFrames(3);
  EXPECT_EQ(world->bodyCount(), before - 1);
  EXPECT_EQ(log.events.size(), 1u);
}

TEST(PhysicsTriggers, SwitchingOffTheLastColliderOfABodyInsideIsAnExit) {
  Runtime rt;
  PhysicsWorld::install(rt, {0, 0, 0});
  GameObject& zone = rt.createObject("Zone");
  zone.addComponent<BoxCollider>().isTrigger = true;
  zone.getComponent<BoxCollider>()->size = {4, 4, 4};
  auto& log = zone.addComponent<TriggerLog>();
  GameObject& car = rt.createObject("Car");
  auto& box = car.addComponent<BoxCollider>();
  car.addComponent<Rigidbody>().setKinematic(true);
  rt.runFrames(3);
  ASSERT_EQ(log.events.size(), 1u);
  // The body stays (its Rigidbody is still on) with no collider left; the exit names the one it entered with.
  box.setEnabled(false);
  rt.runFrames(3);
  box.setEnabled(true);
  rt.runFrames(3);
  // The car never moved: switching its collider back on while it is inside counts as a new entry.
  EXPECT_EQ(log.events, (std::vector<std::string>{"enter Car", "exit Car", "enter Car"}));
}

// Both grounds have their top at y = 0 (the box is 1 high and centred at -0.5), and the faller is
// 1 high, so its centre must settle near 0.5 whatever the pairing.
TEST(PhysicsWorld, BodiesRestOnEachColliderKind) {
  struct Case {
    const char* name;
    int ground;  // 0 box, 1 triangle mesh
    bool convexFaller;
  };
  for (Case c : {Case{"box on box", 0, false}, Case{"box on mesh", 1, false}, Case{"hull on box", 0, true}}) {
    Runtime rt;
    PhysicsWorld::install(rt);
    GameObject& ground = rt.createObject("Ground");
    if (c.ground == 0) {
      ground.transform().setPosition({0, -0.5f, 0});
      ground.addComponent<BoxCollider>().size = {20, 1, 20};
    } else {
      auto& m = ground.addComponent<MeshCollider>();
      m.vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
      // Both triangles are wound so that their right-hand normal points up, towards the faller:
      // for 0, 2, 1 the cross product of (20, 0, 20) and (20, 0, 0) is (0, 400, 0).
      m.indices = {0, 2, 1, 0, 3, 2};
    }
    GameObject& box = rt.createObject("Faller");
    box.transform().setPosition({0, 3, 0});
    if (c.convexFaller) {
      auto& h = box.addComponent<ConvexCollider>();
      // The eight corners of a unit cube, so the hull has the same rest height as the box.
      for (float x : {-0.5f, 0.5f})
        for (float y : {-0.5f, 0.5f})
          for (float z : {-0.5f, 0.5f}) h.points.push_back({x, y, z});
    } else {
      box.addComponent<BoxCollider>();
    }
    box.addComponent<Rigidbody>().mass = 5.0f;
    // Long enough to fall the 2.5 units and settle; the speed check below would catch a body that
    // is still bouncing or sinking.
    rt.runSeconds(3.0);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.06f) << c.name;
    EXPECT_NEAR(glm::length(box.getComponent<Rigidbody>()->velocity()), 0.0f, 0.05f) << c.name;
  }
}

TEST(PhysicsWorld, NothingMovesAtTimeScaleZero) {
  Runtime rt;
  PhysicsWorld::install(rt);
  GameObject& box = rt.createObject("Box");
  box.transform().setPosition({0, 10, 0});
  box.addComponent<BoxCollider>();
  box.addComponent<Rigidbody>();
  // The box is already falling when time stops, so the freeze has to hold a moving body and not
  // just one at rest.
  rt.runFrames(2);
  rt.time().timeScale = 0.0f;
  glm::vec3 held = box.transform().position();
  rt.runFrames(30);
  // Exact on purpose: even a tiny drift over 30 frames is movement.
  EXPECT_EQ(box.transform().position(), held);
  rt.time().timeScale = 1.0f;
  rt.runFrames(5);
  EXPECT_LT(box.transform().position().y, held.y);
}

TEST(PhysicsWorld, DisableDestroyAndSceneChangeUnregister) {
  Runtime rt;
  PhysicsWorld& world = PhysicsWorld::install(rt);
  rt.scenes().add("Level", [](Runtime& r) {
    // Blocks 1 wide stand 2 apart, so they don't touch one another.
    for (int i = 0; i < 5; ++i) staticBox(r, "Block", {float(i) * 2, 0, 0}, {1, 1, 1});
    GameObject& z = r.createObject("Zone");
    z.addComponent<BoxCollider>().isTrigger = true;
  });
  rt.scenes().add("Empty", [](Runtime&) {});
  GameObject& keeper = staticBox(rt, "Keeper", {0, -5, 0}, {1, 1, 1});
  // Marks the keeper to outlive scene changes; it is the one body left at the end.
  rt.dontDestroyOnLoad(keeper);
  rt.loadScene("Level");
  rt.tick();
  // Five blocks and the keeper. The zone is counted as a trigger and not as a body.
  EXPECT_EQ(world.bodyCount(), 6u);
  EXPECT_EQ(world.triggerCount(), 1u);

  GameObject* block = rt.find("Block");
  // The count is read straight after the call, with no tick between: leaving and rejoining the
  // world must not wait for a step.
  block->setActive(false);
  EXPECT_EQ(world.bodyCount(), 5u);
  block->setActive(true);
  EXPECT_EQ(world.bodyCount(), 6u);

  rt.loadScene("Empty");
  rt.runFrames(2);
  EXPECT_EQ(world.bodyCount(), 1u) << "only the survivor keeps its body";
  EXPECT_EQ(world.triggerCount(), 0u);
}

TEST(PhysicsWorld, RaycastHitsSolidsAndSkipsTriggers) {
  Runtime rt;
  PhysicsWorld& world = PhysicsWorld::install(rt);
  GameObject& zone = rt.createObject("Zone");
  zone.transform().setPosition({0, 2, 0});
  zone.addComponent<BoxCollider>().isTrigger = true;
  staticBox(rt, "Floor", {0, -0.5f, 0}, {2000, 1, 2000});
  rt.tick();
  // Aimed far from the origin, at z = 700, where the large floor is the only thing below. The ray
  // crosses its top face at y = 0, whose normal points up.
  auto hit = world.raycast({3, 5, 700}, {3, -5, 700});
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->point.y, 0.0f, 1e-3f);
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
  EXPECT_EQ(hit->collider->gameObject().name(), "Floor");
  // This one passes through the zone at y = 2 and stops at 0.5, above the floor, so any hit at all
  // would be the trigger.
  auto through = world.raycast({0, 5, 0}, {0, 0.5f, 0});
  EXPECT_FALSE(through.has_value());
}

}  // namespace

// Frames that are not a whole number of steps leave the drawn pose ahead of
// the physics pose. A trigger that rides on the moving body must meet the
// world where the body really is, in a window and headless alike, and the
// body's Transform is that real pose. Triggers are placed before each step,
// so they see the body's pose of the step before: never ahead, at most one
// step behind.
TEST(PhysicsPose, ATriggerChildOfAMovingBodyEntersAtItsPhysicsPosition) {
  // One step moves the car 10 / 60, about 0.167 units.
  constexpr float kStep = 1.0f / 60.0f, kSpeed = 10.0f, kMove = kSpeed * kStep;
  // The first frame length is exactly one step. The second is 1.9 steps, so a frame runs one or
  // two steps and usually leaves a part over, which is when the drawn pose runs ahead.
  for (double frame : {1.0 / 60.0, 1.9 / 60.0}) {
    SCOPED_TRACE(frame);
    Runtime rt(std::make_unique<FixedClock>(frame));
    PhysicsWorld::install(rt, {0, 0, 0});
    GameObject& car = rt.createObject("Car");
    car.addComponent<BoxCollider>().size = {1, 1, 1};
    auto& rb = car.addComponent<Rigidbody>();
    rb.angularDamping = 0.0f;
    GameObject& nose = rt.createObject("Nose", &car.transform());
    nose.transform().localPosition = {0, 0, 1.2f};  // clear of the car's own box
    auto& sensor = nose.addComponent<BoxCollider>();
    sensor.isTrigger = true;
    sensor.size = {1, 1, 1};
    auto& log = nose.addComponent<TriggerLog>();
    // Kinematic, so only the nose's trigger can meet it; its face is at z = 4.5.
    GameObject& wall = rt.createObject("Wall");
    wall.transform().setPosition({0, 0, 5});
    wall.addComponent<BoxCollider>().size = {4, 4, 1};
    wall.addComponent<Rigidbody>().setKinematic(true);
    rt.tick();
    rb.setVelocity({0, 0, kSpeed});

    int drawnAhead = 0;
    // The nose's front starts at 1.2 + 0.5 = 1.7 and has 2.8 to go, about 17 steps, so 40 frames
    // are ample; the limit only stops a run in which the trigger never fires.
    for (int i = 0; i < 40 && log.events.empty(); ++i) {
      rt.tick();
      float z = car.transform().position().z;
      // Distance in steps: a Transform that held a drawn pose would give a fraction here.
      float steps = z / kMove;
      EXPECT_NEAR(steps, std::round(steps), 1e-3f) << "the Transform holds a whole step, not a drawn guess";
      EXPECT_NEAR(z, rb.position().z, 1e-4f);
      if (car.transform().drawPosition().z > z + 1e-4f) ++drawnAhead;
    }
    EXPECT_EQ(drawnAhead > 0, frame > kStep) << "drawn ahead only between steps";
    ASSERT_EQ(log.events, std::vector<std::string>{"enter Wall"});
    // The nose's far face is at car z + 1.7; the wall's face at 4.5.
    float placedAt = car.transform().position().z - kMove + 1.7f;
    // The kMove taken off is the step by which the trigger lags. If the car stands at 18 steps, z
    // = 3.0, the trigger was placed for 17: 2.833 + 1.7 = 4.533, past the face at 4.5. One step
    // earlier it was at 4.367, still short of it.
    EXPECT_GE(placedAt, 4.5f - 1e-3f) << "never before the body itself got there";
    EXPECT_LT(placedAt - kMove, 4.5f) << "nor a step later than the step that placed it";
  }
}
