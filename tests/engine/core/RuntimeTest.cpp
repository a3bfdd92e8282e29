// The object model and the frame: lifecycle order, delayed calls, waiting
// sequences, destroys and scene loads, as a behaviour sees them.
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Runtime.h"
#include "tests/support/LogWatch.h"

using namespace engine;

namespace {

// Shared by all Recorders and null outside a TraceScope, so a test that wants no trace can use
// Recorders freely.
std::vector<std::string>* gTrace = nullptr;

// Writes each hook as "tag:hook" into the current trace, so a test can compare the whole order as
// one list.
struct Recorder : Behaviour {
  std::string tag;
  void rec(const std::string& what) {
    if (gTrace) gTrace->push_back(tag + ":" + what);
  }
  void awake() override { rec("awake"); }
  void onEnable() override { rec("onEnable"); }
  void start() override { rec("start"); }
  void update() override { rec("update"); }
  void lateUpdate() override { rec("lateUpdate"); }
  void onDisable() override { rec("onDisable"); }
  void onDestroy() override { rec("onDestroy"); }
};

// Declare it before the Runtime: locals go in reverse order, so hooks that run while the runtime
// shuts down still find the trace alive.
struct TraceScope {
  std::vector<std::string> trace;
  TraceScope() { gTrace = &trace; }
  ~TraceScope() { gTrace = nullptr; }
};

Recorder& addRecorder(Runtime& rt, const std::string& name) {
  auto& r = rt.createObject(name).addComponent<Recorder>();
  // Set after addComponent, which works because awake waits for the next frame; a hook run inside
  // addComponent would be recorded with an empty tag.
  r.tag = name;
  return r;
}

}  // namespace

// One tick holds the whole order. The object made before the tick wakes after the input phase and
// starts in its own phase later; a delay of 0 still waits for the invokes phase; and one sequence
// can resume twice in a frame, first among the sequences and again at the end of the frame.
TEST(Runtime, FrameOrderIsPinned) {
  TraceScope t;
  Runtime rt;
  rt.framePhaseProbe = [&](std::string_view p) { t.trace.push_back("phase:" + std::string(p)); };
  auto& r = addRecorder(rt, "A");
  r.invoke("Later", 0.0, [&] { t.trace.push_back("A:invoke"); });
  // The trace is passed as a parameter, not captured: the lambda is a temporary that is gone after
  // this statement, while parameters live on in the coroutine's own frame.
  r.startCoroutine([](std::vector<std::string>& tr) -> Task {
    co_await nextFrame();
    tr.push_back("A:sequence");
    co_await waitForEndOfFrame();
    tr.push_back("A:endOfFrame");
  }(t.trace));
  rt.tick();
  std::vector<std::string> expected = {
      "phase:input",    "A:awake",          "A:onEnable",   "phase:fixed",      "phase:mainThreadQueue",
      "phase:start",    "A:start",          "phase:update", "A:update",         "phase:invokes",
      "A:invoke",       "phase:sequences",  "A:sequence",   "phase:lateUpdate", "A:lateUpdate",
      "phase:render",   "phase:endOfFrame", "A:endOfFrame", "phase:commit",     "phase:destroy",
      "phase:sceneLoad"};
  EXPECT_EQ(t.trace, expected);
}

TEST(Runtime, DelayedCallHaltsAtTimeScaleZeroAndDropsWithItsObject) {
  Runtime rt;
  auto& a = addRecorder(rt, "A");
  auto& b = addRecorder(rt, "B");
  int aCalls = 0, bCalls = 0;
  a.invoke("Go", 0.5, [&] { ++aCalls; });
  b.invoke("Go", 0.5, [&] { ++bCalls; });
  // Half the delay passes here. The 5 s at scale 0 add nothing, and the last 0.3 s bring game time
  // to 0.55, past the 0.5 that was asked for.
  rt.runSeconds(0.25);
  rt.time().timeScale = 0.0f;
  rt.runSeconds(5.0);
  EXPECT_EQ(aCalls, 0) << "game time stands still at time scale 0";
  EXPECT_TRUE(a.isInvoking("Go"));
  rt.destroy(b.gameObject());
  rt.time().timeScale = 1.0f;
  rt.runSeconds(0.3);
  EXPECT_EQ(aCalls, 1);
  EXPECT_EQ(bCalls, 0) << "a destroyed object's delayed call never runs";
}

TEST(Runtime, DelayedCallFiresOnTheFrameThatReachesItsTime) {
  Runtime rt;
  auto& a = addRecorder(rt, "A");
  rt.tick();
  double firedAt = -1, startedAt = rt.time().time;
  a.invoke("Half", 0.5, [&] { firedAt = rt.time().time; });
  rt.runSeconds(1.0);
  EXPECT_NEAR(firedAt - startedAt, 0.5, 1e-3);
  // Slow motion stretches it.
  rt.time().timeScale = 0.5f;
  // Measured on the unscaled clock: 0.5 s of game time at half speed takes 0.5 / 0.5 = 1.0 s.
  double wallStart = rt.time().unscaledTime, wallFired = -1;
  a.invoke("Slow", 0.5, [&] { wallFired = rt.time().unscaledTime; });
  rt.runSeconds(2.0);
  EXPECT_NEAR(wallFired - wallStart, 1.0, 0.02);
}

TEST(Runtime, RealTimeWaitProgressesAtTimeScaleZero) {
  Runtime rt;
  auto& a = addRecorder(rt, "A");
  bool realDone = false, gameDone = false;
  // Zero from the start, so the two waits of equal length differ only in the clock they follow.
  rt.time().timeScale = 0.0f;
  a.startCoroutine([](bool& done) -> Task {
    co_await waitForSecondsRealtime(1.0);
    done = true;
  }(realDone));
  a.startCoroutine([](bool& done) -> Task {
    co_await waitForSeconds(1.0);
    done = true;
  }(gameDone));
  rt.runSeconds(1.1);
  EXPECT_TRUE(realDone);
  EXPECT_FALSE(gameDone);
}

// Both sequences loop for ever, so only the runtime can end them. Deactivating ends one at once,
// while a destroy waits for the end of the frame.
TEST(Runtime, SequenceEndsWhenItsObjectIsDeactivatedOrDestroyed) {
  Runtime rt;
  auto& a = addRecorder(rt, "A");
  auto& b = addRecorder(rt, "B");
  int aSteps = 0, bSteps = 0;
  auto counter = [](int& n) -> Task {
    for (;;) {
      ++n;
      co_await nextFrame();
    }
  };
  a.startCoroutine(counter(aSteps));
  b.startCoroutine(counter(bSteps));
  rt.runFrames(3);
  a.gameObject().setActive(false);
  rt.destroy(b.gameObject());
  int aAt = aSteps;
  rt.runFrames(3);
  EXPECT_EQ(aSteps, aAt);
  // The destroyed object may still run one more step in the frame that removes it, hence the 1.
  EXPECT_LE(bSteps, aAt + 1);
  // Counts that stand still could also mean sequences that are parked; zero shows that both were
  // let go.
  EXPECT_EQ(rt.sequenceCount(), 0u);
}

TEST(Runtime, SubSequenceResumesItsParent) {
  Runtime rt;
  auto& a = addRecorder(rt, "A");
  std::vector<int> order;
  auto child = [](std::vector<int>& o) -> Task {
    o.push_back(1);
    co_await waitForSeconds(0.1);
    o.push_back(2);
  };
  // The child lambda is passed by value, so the parent's coroutine frame holds its own copy while
  // it waits. The 3 must come after the child has ended, not when it first suspends after the 1.
  a.startCoroutine([](std::vector<int>& o, decltype(child) c) -> Task {
    co_await c(o);
    o.push_back(3);
  }(order, child));
  rt.runSeconds(0.5);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(Runtime, SurvivorsOutliveSceneLoadsAndHandlesReportGone) {
  TraceScope t;
  Runtime rt;
  rt.scenes().add("One", [](Runtime& r) { addRecorder(r, "InOne"); });
  rt.scenes().add("Two", [](Runtime& r) { addRecorder(r, "InTwo"); });
  // Only a request: the swap comes in the last phase of the next tick, so InOne can be looked up
  // after that tick and not before.
  rt.loadScene("One");
  rt.tick();
  auto& keeper = addRecorder(rt, "Keeper");
  rt.dontDestroyOnLoad(keeper.gameObject());
  // A handle, because a plain reference to the object would dangle once the scene is unloaded.
  Handle<GameObject> inOne = rt.find("InOne")->handle();
  rt.tick();
  EXPECT_EQ(rt.activeSceneName(), "One");
  rt.loadScene("Two");
  rt.tick();
  EXPECT_EQ(rt.activeSceneName(), "Two");
  EXPECT_FALSE(inOne.alive());
  EXPECT_NE(rt.find("Keeper"), nullptr);
  EXPECT_NE(rt.find("InTwo"), nullptr);
  EXPECT_EQ(std::count(t.trace.begin(), t.trace.end(), "InOne:onDestroy"), 1);
  EXPECT_EQ(std::count(t.trace.begin(), t.trace.end(), "Keeper:onDestroy"), 0);
  // Unknown names and positions are refused without leaving the scene.
  testkit::LogCapture log;
  log.expectError("no scene named \"Nowhere\"");
  log.expectError("build position 7 is outside the build list");
  EXPECT_FALSE(rt.loadScene("Nowhere"));
  // The list holds two scenes, at positions 0 and 1 in the order they were added.
  EXPECT_FALSE(rt.loadScene(7));
  rt.tick();
  EXPECT_EQ(rt.activeSceneName(), "Two");
}

// loadScene swaps at the end of the next tick; the async form lets that tick pass with the old
// scene still active and swaps in the one after, when isDone turns true.
TEST(Runtime, AsyncLoadKeepsTheOldSceneRunningForAFrame) {
  Runtime rt;
  rt.scenes().add("One", [](Runtime& r) { addRecorder(r, "InOne"); });
  rt.scenes().add("Two", [](Runtime& r) { addRecorder(r, "InTwo"); });
  rt.loadScene(0);
  rt.tick();
  AsyncLoad op = rt.loadSceneAsync("Two");
  rt.tick();
  EXPECT_EQ(rt.activeSceneName(), "One");
  EXPECT_FALSE(op.isDone());
  rt.tick();
  EXPECT_EQ(rt.activeSceneName(), "Two");
  EXPECT_TRUE(op.isDone());
  EXPECT_EQ(rt.activeSceneBuildIndex(), 1);
}

namespace {
struct Destroyer : Behaviour {
  Handle<GameObject> victim;
  void update() override {
    // get() gives null for a handle not yet set and for an object already gone, so this does
    // nothing in the first frame and after the victim's end.
    if (auto* v = victim.get()) runtime().destroy(*v);
  }
};
struct Counter : Behaviour {
  int updates = 0, destroys = 0;
  void update() override { ++updates; }
  void onDestroy() override { ++destroys; }
};
}  // namespace

TEST(Runtime, DestroyDuringUpdateTakesEffectAtTheEndOfTheFrame) {
  Runtime rt;
  auto& d = rt.createObject("D").addComponent<Destroyer>();
  auto& victimObj = rt.createObject("V");
  auto& c = victimObj.addComponent<Counter>();
  auto& child = rt.createObject("VChild", &victimObj.transform());
  auto& cc = child.addComponent<Counter>();
  // Taken before the destroy, because c and cc refer to freed components after it and only a
  // handle can still be asked.
  Handle<Counter> ch = handleTo(&c), childHandle = handleTo(&cc);
  rt.tick();  // both start and update once; the victim is not destroyed yet
  d.victim = victimObj.handle();
  rt.tick();
  EXPECT_FALSE(ch.alive());
  EXPECT_FALSE(childHandle.alive()) << "children go with their parent";
  EXPECT_EQ(rt.find("V"), nullptr);
  rt.runFrames(2);  // nothing dangles
}

TEST(Runtime, LookupsSeeActiveObjectsOnlyAndInactiveObjectsWakeOnActivation) {
  TraceScope t;
  Runtime rt;
  auto& parent = rt.createObject("Parent");
  auto& childObj = rt.createObject("Child", &parent.transform());
  childObj.setTag("Player");
  auto& r = childObj.addComponent<Recorder>();
  r.tag = "Child";
  // Done before the first tick, so the child has never woken; it is inactive only through its
  // parent.
  parent.setActive(false);
  rt.tick();
  EXPECT_EQ(rt.find("Child"), nullptr);
  EXPECT_EQ(rt.findWithTag("Player"), nullptr);
  EXPECT_EQ(rt.findObjectOfType<Recorder>(), nullptr);
  // With true the search includes inactive objects, which shows the earlier nulls came from the
  // active state and not from a missing component.
  EXPECT_EQ(rt.findObjectOfType<Recorder>(true), &r);
  EXPECT_TRUE(t.trace.empty()) << "an inactive object has not woken";
  parent.setActive(true);
  rt.tick();
  EXPECT_EQ(rt.findWithTag("Player"), &childObj);
  std::vector<std::string> expected = {"Child:awake", "Child:onEnable", "Child:start", "Child:update",
                                       "Child:lateUpdate"};
  EXPECT_EQ(t.trace, expected);
  parent.setActive(false);
  // No tick comes between, so onDisable must run inside setActive itself.
  EXPECT_EQ(t.trace.back(), "Child:onDisable");
}

TEST(Runtime, InstantiateRunsTheTemplateAndWakesTheCopyAtOnce) {
  TraceScope t;
  Runtime rt;
  Template tpl{"Coin", [](Runtime& r) -> GameObject& {
                 auto& o = r.createObject("Coin");
                 o.addComponent<Recorder>().tag = "Coin";
                 return o;
               }};
  // The template sets the tag before instantiate wakes the object, so the trace carries it. start
  // is absent because it needs a frame. The quaternion is given w first, so this one is no
  // rotation.
  GameObject& copy = rt.instantiate(tpl, {1, 2, 3}, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(copy.transform().position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(t.trace, (std::vector<std::string>{"Coin:awake", "Coin:onEnable"}));
}

TEST(Runtime, MainThreadQueueRunsPostsFromOtherThreadsInTheFrame) {
  Runtime rt;
  std::atomic<int> ran{0};
  std::thread th([&] { rt.mainThread().post([&] { ran = 1; }); });
  // Joined first, so the post has surely happened when the count is read as 0.
  th.join();
  EXPECT_EQ(ran.load(), 0) << "nothing runs off the main thread";
  rt.tick();
  EXPECT_EQ(ran.load(), 1);
}

namespace {
// Leaves something behind as it goes: a new object, or the end of another one.
struct Parting : Behaviour {
  Handle<GameObject> alsoEnd;
  bool spawn = false;
  void onDestroy() override {
    if (spawn) runtime().createObject("Debris").addComponent<Counter>();
    if (auto* o = alsoEnd.get()) runtime().destroy(*o);
  }
};
}  // namespace

// Leaver's onDestroy runs in the middle of the unload, where it both creates an object and
// destroys a survivor of that same unload.
TEST(Runtime, DestroyHooksDuringASceneUnloadCannotLeaveDanglingObjects) {
  Runtime rt;
  rt.scenes().add("One", [](Runtime& r) { r.createObject("Leaver").addComponent<Parting>().spawn = true; });
  rt.scenes().add("Two", [](Runtime& r) { r.createObject("InTwo"); });
  rt.loadScene("One");
  rt.tick();
  auto& keeper = rt.createObject("Keeper");
  keeper.addComponent<Counter>();
  rt.dontDestroyOnLoad(keeper);
  // Set only now, because Keeper does not exist yet when the scene's builder runs.
  rt.find("Leaver")->getComponent<Parting>()->alsoEnd = keeper.handle();
  Handle<GameObject> keeperHandle = keeper.handle();
  rt.tick();
  rt.loadScene("Two");
  rt.runFrames(3);
  // What the unload hook made went with the old scene; the survivor it ended is gone.
  EXPECT_EQ(rt.findIncludingInactive("Debris"), nullptr);
  EXPECT_FALSE(keeperHandle.alive());
  EXPECT_EQ(rt.findIncludingInactive("Keeper"), nullptr);
  EXPECT_NE(rt.find("InTwo"), nullptr);
}

// Objects are created while the runtime is taking its own down. Tally is the last one made, and
// its hook must still run exactly once; the count lives outside the block so it can be read after
// the runtime is gone.
TEST(Runtime, DestroyHooksMayMakeObjectsWhileTheRuntimeShutsDown) {
  int destroys = 0;
  {
    Runtime rt;
    for (int i = 0; i < 8; ++i) rt.createObject("Leaver" + std::to_string(i)).addComponent<Parting>().spawn = true;
    rt.tick();
    rt.createObject("Hook").addComponent<Parting>();
    struct Tally : Behaviour {
      int* n;
      void onDestroy() override { ++*n; }
    };
    rt.createObject("Tally").addComponent<Tally>().n = &destroys;
    rt.tick();
  }
  EXPECT_EQ(destroys, 1);
}

namespace engine {
namespace {
// Hooks that add components to their own object while the runtime walks that
// object's component list (the list grows and moves under the walk).
struct Grower : Behaviour {
  int enables = 0, destroys = 0;
  void onEnable() override {
    ++enables;
    // Sixteen at a time, so that the list is likely to outgrow its storage while the runtime is
    // walking it.
    for (int i = 0; i < 16; ++i) gameObject().addComponent<Behaviour>();
  }
  void onDestroy() override {
    ++destroys;
    for (int i = 0; i < 16; ++i) gameObject().addComponent<Behaviour>();
  }
};
}  // namespace

TEST(Runtime, HooksMayAddComponentsToTheObjectBeingWalked) {
  Runtime rt;
  GameObject& o = rt.createObject("Grows");
  auto& g = o.addComponent<Grower>();
  o.addComponent<Grower>();
  rt.tick();
  o.setActive(false);
  // The first enable came in the tick; this second one runs inside setActive. The components come
  // to 2 + 2 * 2 * 16 = 66, and g stays valid because growing the list does not move the
  // components themselves.
  o.setActive(true);
  EXPECT_EQ(g.enables, 2);
  EXPECT_EQ(o.components().size(), 2u + 2 * 2 * 16u) << "both Growers enabled twice";
  // The destroy hooks add 16 more components each while the object is being taken down, and it
  // must still be gone after one tick.
  rt.destroy(o);
  rt.tick();
  EXPECT_EQ(rt.find("Grows"), nullptr);
}

}  // namespace engine
