// Script files for headless runs: lines that cannot be run are refused when
// the file is read, with its name and line, before the run starts; steps that
// cannot be done when they are due stop the run; presses, touches and drags
// go through the UI router as a finger would.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include <glm/gtc/quaternion.hpp>

#include "app/Script.h"
#include "app/StateDump.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRouter.h"
#include "engine/ui/Widgets.h"
#include "game/camera/CameraMove.h"
#include "game/state/Keys.h"
#include "tests/support/Harness.h"
#include "tests/support/RunBinary.h"

namespace {

// Runs the script to its end on the runtime, the way the headless runner does.
void play(app::Script& s, engine::Runtime& rt, double extraSeconds = 0.1) {
  // Runs a little past the last step so that its effects get their frames.
  double end = s.endTime() + extraSeconds;
  // The 1e-9 keeps a rounding error in the summed frame times from adding a frame. An aborted
  // script ends the loop at once.
  while (rt.time().unscaledTime + 1e-9 < end && !s.aborted()) {
    s.runDue(rt);
    rt.tick();
  }
}

// A canvas with one button, and a runtime that routes touches.
struct Menu {
  // Must stay above router, because members are initialised in declaration order and router is
  // made from rt.
  engine::Runtime rt;
  engine::UiRouter& router = engine::UiRouter::install(rt);
  engine::GameObject* canvas = nullptr;
  int clicks = 0;
  Menu() {
    rt.setService(std::make_shared<engine::Input>());
    canvas = &rt.createObject("Canvas");
    canvas->addComponent<engine::Canvas>();
    auto& o = rt.createObject("Go", &canvas->transform());
    // 200 by 100 around the middle of a 1280x720 screen, so the button covers x 540 to 740 and y
    // 310 to 410.
    o.addComponent<engine::RectTransform>().at({0, 0}, {640, 360}, {200, 100});
    o.addComponent<engine::Image>();
    // The listener keeps this, so a Menu must stay where it was built and not be copied or moved.
    o.addComponent<engine::Button>().addListener([this](engine::Button&) { ++clicks; });
  }
};

}  // namespace

// Each bad line must be refused by parse itself, with a message that holds both the expected words
// and the script's name.
TEST(Script, LinesThatCannotRunAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    const char* says;
  };
  // Many cases sit right at a limit: x 1280 is refused in a window 1280 wide because the last
  // pixel is 1279, and a drag of 86401 seconds is one more than a day.
  const Case cases[] = {
      {"nan press Play\n", "run.script:1"},                  // would sort as nothing and run never
      {"0.5 press Play\ninf press Exit\n", "run.script:2"},  // would keep the run going forever
      {"1 slider Volume loud\n", "run.script:1"},            // would throw mid-run
      {"1 slider Volume nan\n", "run.script:1"},
      {"1 slider Volume 0.5x\n", "run.script:1"},
      {"1e300 press Play\n", "run.script:1"},  // would run for ever in effect
      {"1 key Space pressed\n", "down or up"},
      {"1 set-key earn\n", "needs 2 argument"},
      {"1 set-key NoSuchKey 3\n", "\"NoSuchKey\" is no key of the game"},
      {"1 set-key earn lots\n", "holds an integer"},
      {"1 set-key earn 2.5\n", "holds an integer"},
      {"1 set-key earn 99999999999\n", "holds an integer"},
      {"1 set-key Music loud\n", "holds a number"},
      {"1 timescale\n", "needs 1 argument"},
      {"1 timescale fast\n", "expected a time scale"},
      {"1 timescale -1\n", "cannot be negative"},
      {"1 touch-down 10\n", "needs 2 argument"},
      {"1 touch-down 1280 10\n", "outside the 1280x720 window"},
      {"1 touch-move 10 -1\n", "outside the 1280x720 window"},
      {"1 touch-move ten 10\n", "expected an x in pixels"},
      {"1 touch-up now\n", "takes no argument"},
      {"1 drag Go 10 0\n", "needs 4 argument"},
      {"1 drag Go 10 down 1\n", "expected a distance"},
      {"1 drag Go 10 0 -1\n", "negative time"},
      {"4.3 drag Play 10 10 1e300\n", "more than a day"},
      {"1 drag Go 10 0 86401\n", "more than a day"},
      {"1 tilt\n", "needs 1 argument"},
      {"1 tilt 2\n", "between -1 and 1"},
      {"1 tilt left\n", "between -1 and 1"},
      {"1 expect-near Car 0 0 0\n", "needs 5 argument"},
      {"1 expect-near Car 0 up 0 1\n", "expected a coordinate"},
      {"1 expect-near Car 0 0 0 -1\n", "cannot be negative"},
      {"1 expect-yaw Car north 5\n", "expected an angle"},
      {"1 expect-yaw Car 90\n", "needs 3 argument"},
  };
  for (const Case& c : cases) {
    try {
      app::Script::parse(c.text, "run.script");
      // Reached only when parse did not throw, so a line wrongly accepted fails the test instead
      // of passing unnoticed.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.text << " -> " << e.what();
      EXPECT_NE(std::string(e.what()).find("run.script:"), std::string::npos) << e.what();
    }
  }
  // The lines are out of order on purpose, and steps() must come back sorted by time: 0.5, 1, 1,
  // 2, 3. That puts the slider at index 3. A # starts a comment after the press, while the one in
  // #FF0000 belongs to the value.
  app::Script ok = app::Script::parse(
      "2 slider Volume 0.25\n0.5 press Play # first\n1 set-key Music 0.5\n"
      "1 set-key CarColor3 #FF0000\n3 drag Go 0 -40 2.5\n",
      "run.script");
  ASSERT_EQ(ok.steps().size(), 5u);
  EXPECT_EQ(ok.steps()[0].action, "press");
  EXPECT_EQ(ok.steps()[3].args[1], "0.25");
  // The last step starts at 3 and drags for 2.5 seconds, so the script ends at 5.5.
  EXPECT_DOUBLE_EQ(ok.endTime(), 5.5) << "a drag lasts its seconds";
  // A bigger window takes bigger coordinates.
  EXPECT_NO_THROW(app::Script::parse("1 touch-down 1900 1000\n", "run.script", {1920, 1080}));
}

// These lines are well formed, so parse accepts them; they fail only when they come due and the
// runtime holds nothing they can act on.
TEST(Script, StepsThatCannotBeDoneStopTheRunWithTheirLine) {
  struct Case {
    const char* text;
    const char* says;
  };
  // Canvas exists but has no button, so hold refuses it just like an unknown name. Dragging Go by
  // 900 from x 640 would end at 1540, beyond the 1280 wide window.
  const Case cases[] = {
      {"0 press Nowhere\n", "run.script:1: no button named \"Nowhere\""},
      {"0 hold Canvas\n", "no button named \"Canvas\""},
      {"0 release Go\n", "\"Go\" is not held"},
      {"0 touch-move 5 5\n", "touch-move without a touch-down"},
      {"0 touch-up\n", "touch-up without a touch-down"},
      {"0 drag Nowhere 10 0 1\n", "no active object named \"Nowhere\""},
      {"0 drag Go 900 0 1\n", "would end outside the window"},
      {"0 slider Go 1\n", "no active slider named \"Go\""},
  };
  for (const Case& c : cases) {
    // A fresh menu for each case, so no held button, touch or click count carries over from the
    // one before.
    Menu m;
    testkit::LogCapture log;
    log.expectError("run.script:1");
    // The press added at 1 s would land on a free button, so a click count of 0 proves that the
    // failure ended the run.
    app::Script s = app::Script::parse(std::string(c.text) + "1 press Go\n", "run.script");
    play(s, m.rt);
    EXPECT_TRUE(s.aborted()) << c.text;
    EXPECT_NE(s.abortReason().find(c.says), std::string::npos) << s.abortReason();
    EXPECT_EQ(m.clicks, 0) << "nothing after the failed step runs: " << c.text;
  }
}

// A scripted press has to meet the same obstacles as a finger: it lands only on a button that is
// active, interactable and not covered.
TEST(Script, APressReachesOnlyWhatAPlayerCouldTouch) {
  struct Case {
    const char* what;
    std::function<void(Menu&)> setup;
    const char* says;  // nullptr: the press lands
  };
  const Case cases[] = {
      {"free", [](Menu&) {}, nullptr},
      {"under a panel",
       [](Menu& m) {
         // Created after the button under the same canvas, so it lies on top, and at 800 by 600
         // around the same centre it hides the whole button.
         auto& p = m.rt.createObject("Panel", &m.canvas->transform());
         p.addComponent<engine::RectTransform>().at({0, 0}, {640, 360}, {800, 600});
         p.addComponent<engine::Image>();
       },
       "button \"Go\" is covered by \"Panel\""},
      {"greyed out", [](Menu& m) { m.rt.find("Go")->getComponent<engine::Button>()->interactable = false; },
       "is not interactable"},
      {"hidden", [](Menu& m) { m.rt.find("Go")->setActive(false); }, "is inactive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Menu m;
    c.setup(m);
    testkit::LogCapture log;
    if (c.says) log.expectError(c.says);
    app::Script s = app::Script::parse("0 press Go\n", "menu.script");
    play(s, m.rt);
    EXPECT_EQ(m.clicks, c.says ? 0 : 1);
    // A press that cannot land aborts the script; it is not skipped quietly.
    EXPECT_EQ(s.aborted(), c.says != nullptr);
    if (c.says) {
      EXPECT_NE(s.abortReason().find(c.says), std::string::npos) << s.abortReason();
    }
  }
}

TEST(Script, HoldAndReleaseAndTouchesGoThroughTheRouter) {
  Menu m;
  int presses = 0;
  // onPress counts the moment a button goes down, separately from the clicks that Menu counts on
  // release.
  m.rt.find("Go")->getComponent<engine::Button>()->onPress.push_back([&](engine::Button&) { ++presses; });
  app::Script s = app::Script::parse(
      "0 hold Go\n0.5 release Go\n"
      // y is from the top: (640, 360) is the button, (100, 100) is empty screen.
      "1 touch-down 640 360\n1.2 touch-up\n1.5 touch-down 100 100\n1.6 touch-move 150 90\n",
      "touch.script");
  // Just past the last step at 1.6, so the touch-move still gets its frame. The loop is written
  // out here, not left to play, because the touches have to be looked at after each tick.
  double end = 1.7;
  std::vector<engine::Touch> gameSaw;
  while (m.rt.time().unscaledTime < end) {
    s.runDue(m.rt);
    m.rt.tick();
    // Stops short of the release at 0.5, so a frame on the edge cannot upset the check.
    if (m.rt.time().unscaledTime < 0.4) {
      EXPECT_EQ(m.clicks, 0) << "a held button clicks on release only";
    }
    // Gathers what is left for the game after the router had its turn. The first entry is checked
    // below to be the touch at (100, 100), so the earlier ones on the button were kept from the
    // game.
    for (auto& t : m.rt.service<engine::Input>()->touches) gameSaw.push_back(t);
  }
  EXPECT_FALSE(s.aborted()) << s.abortReason();
  // One from hold and one from the touch-down on the button; each also ends in a click when let
  // go.
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(m.clicks, 2);
  ASSERT_GE(gameSaw.size(), 2u) << "the touch off the UI is the game's";
  EXPECT_EQ(gameSaw.front().phase, engine::TouchPhase::Began);
  // Scripts count y from the top and the engine from the bottom: 720 - 100 = 620.
  EXPECT_EQ(gameSaw.front().position, glm::vec2(100, 620));
  bool moved = false;
  // From (100, 100) to (150, 90) in script coordinates is 50 to the right and 10 upwards, and
  // upwards is positive for the engine.
  for (auto& t : gameSaw)
    if (t.phase == engine::TouchPhase::Moved) moved = t.deltaPosition == glm::vec2(50, 10);
  EXPECT_TRUE(moved);
}

// One script covers the steps that need no canvas. Failed expectations are counted and the run
// goes on, unlike steps that cannot be done, so both wrong ones at the end get reported.
TEST(Script, KeysTimeScaleTiltAndPosesFromTheCommandLine) {
  testkit::Harness h("Main");
  engine::Runtime& rt = h.rt();
  auto& box = rt.createObject("Box");
  box.transform().setPosition({1, 2, 3});
  box.transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  bool realDone = false, gameDone = false;
  auto& waiter = box.addComponent<engine::Behaviour>();
  h.frames(1);
  testkit::LogCapture& log = h.log();
  log.expectError("yaw.script:8");
  log.expectError("yaw.script:9");
  // The good checks leave little room: 3.05 is 0.05 from the real z of 3 and within 0.1, and 450
  // degrees is one full turn more than 90. The bad yaw of -90 is 180 degrees away, far outside its
  // 5.
  app::Script s = app::Script::parse(
      "0 set-key earn 1234\n0 set-key Music 0.25\n0 set-key CarColor3 #00FF00\n0 tilt -0.5\n"
      "0 timescale 0\n"
      "2 expect-near Box 1 2 3.05 0.1\n2 expect-yaw Box 450 0.5\n"
      "2 expect-near Box 0 0 0 0.1\n2 expect-yaw Box -90 5\n",
      "yaw.script");
  // The flag is a parameter, not a capture: the lambda object dies at the end of this statement,
  // while a coroutine keeps its parameters in its own frame. The bools outlive the loop that
  // resumes it.
  waiter.startCoroutine([](bool& done) -> engine::Task {
    co_await engine::waitForSecondsRealtime(1.0);
    done = true;
  }(realDone));
  waiter.startCoroutine([](bool& done) -> engine::Task {
    co_await engine::waitForSeconds(1.0);
    done = true;
  }(gameDone));
  // Read before the timescale step runs. That step is due at 0 and comes before the first tick of
  // the loop, so game time must still be this value at the end.
  const double gameStart = rt.time().time;
  // Script times are the run's own unscaled time.
  while (rt.time().unscaledTime < 2.2) {
    s.runDue(rt);
    rt.tick();
  }
  EXPECT_EQ(h.prefs().get(game::keys::earn), 1234);
  EXPECT_FLOAT_EQ(h.prefs().get(game::keys::Music), 0.25f);
  EXPECT_EQ(h.prefs().get(game::keys::CarColor(3)), "#00FF00");
  EXPECT_FLOAT_EQ(rt.service<engine::Input>()->acceleration.x, -0.5f);
  EXPECT_TRUE(realDone) << "a real-time wait runs at time scale 0";
  EXPECT_FALSE(gameDone) << "a game-time wait does not";
  EXPECT_EQ(s.failures(), 2) << "the two wrong expectations, and only those";
  // Asks for one object that exists and one that does not; the unknown name reads as null and does
  // not make the dump fail.
  auto dump = app::stateDump(rt, {"Box", "Nowhere"});
  EXPECT_EQ(dump["timeScale"], 0.0);
  EXPECT_NEAR(dump["time"].get<double>(), gameStart, 1e-6);
  EXPECT_GT(dump["unscaledTime"].get<double>(), 2.0);
  EXPECT_NEAR(dump["objects"]["Box"]["yaw"].get<double>(), 90.0, 1e-3);
  EXPECT_EQ(dump["objects"]["Box"]["position"], nlohmann::json({1.0, 2.0, 3.0}));
  EXPECT_TRUE(dump["objects"]["Nowhere"].is_null());
  EXPECT_TRUE(dump["qualityLevel"].is_number());
  EXPECT_FALSE(dump["audio"]["paused"].get<bool>());
  EXPECT_EQ(dump["Loading_Index"], 0);
}

// The turntable turns by pixels times its speed; a scripted drag over a part
// of the screen the UI does not take must give the same arithmetic.
TEST(Script, DragTurnsTheTurntableByItsPixels) {
  // Both turns and drags are signed. The expected turn is 3.5 degrees per horizontal pixel: 100
  // gives 350, -40 gives -140 and 60 gives 210.
  struct Case {
    const char* line;
    float turn;
  };
  // The second case also moves 30 pixels vertically, which must not change the turn, and the third
  // lasts 0 seconds, so the whole distance has to count without time to spread it over.
  for (const Case& c : {Case{"0 drag DragArea 100 0 0.5\n", 350.0f}, Case{"0 drag DragArea -40 30 0.1\n", -140.0f},
                        Case{"0 drag DragArea 60 0 0\n", 210.0f}}) {
    SCOPED_TRACE(c.line);
    testkit::Harness h("Main");
    // Filled in when the scene is built, so it may be used only after loadScene and the frames
    // that follow.
    game::CameraMove* turn = nullptr;
    h.rt().scenes().add(
        "TurntableTest",
        [&](engine::Runtime& rt) {
          auto& model = rt.createObject("Model");
          auto& cv = rt.createObject("TurnCanvas");
          cv.addComponent<engine::Canvas>();
          // A drag area is a place of the screen with no graphic: the touch is the game's.
          rt.createObject("DragArea", &cv.transform())
              .addComponent<engine::RectTransform>()
              .at({0, 0}, {640, 360}, {600, 400});
          auto& cam = rt.createObject("TurnCamera");
          cam.addComponent<engine::Camera>();
          turn = &cam.addComponent<game::CameraMove>();
          turn->isGarage = true;
          turn->canDrag = true;
          turn->target = model.handle();
        },
        false);
    h.rt().loadScene("TurntableTest");
    h.seconds(0.5);
    // The starting angle is taken after the scene has settled, and only the difference is
    // compared, so the value the camera starts with does not matter.
    const float before = turn->x;
    app::Script s = app::Script::parse(c.line, "drag.script");
    const double t0 = h.rt().time().unscaledTime;
    // The harness has already run for half a second, so the end is counted from t0. The extra 0.1
    // s leaves frames for the last movement and the release.
    while (h.rt().time().unscaledTime < t0 + s.endTime() + 0.1) {
      s.runDue(h.rt());
      h.frames(1);
    }
    EXPECT_FALSE(s.aborted()) << s.abortReason();
    EXPECT_NEAR(turn->x - before, c.turn, 1e-3f);
  }
}

namespace {
namespace fs = std::filesystem;

// Files that are not scripts: each is refused with its name before the run starts (exit 2),
// so the player's save is never touched by a run that was not meant.
struct FileCase {
  const char* name;
  std::function<std::string(const fs::path& dir)> make;  // returns the path to load
  const char* says;
};

// Shared by the loader test and the binary test, so both refuse the same inputs. The list is built
// once, but make runs anew in each test with that test's own folder.
const std::vector<FileCase>& notScripts() {
  static const std::vector<FileCase> cases = {
      {"endless device", [](const fs::path&) { return std::string("/dev/zero"); }, "device"},
      {"random device", [](const fs::path&) { return std::string("/dev/urandom"); }, "device"},
      {"pipe with no writer",
       [](const fs::path& d) {
         const fs::path p = d / "pipe.script";
         // Opening a pipe for reading normally blocks until a writer appears, so the loader has to
         // look at the kind of file first or it would hang here.
         EXPECT_EQ(mkfifo(p.c_str(), 0600), 0);
         return p.string();
       },
       "pipe"},
      {"directory", [](const fs::path& d) { return d.string(); }, "directory"},
      {"kernel file", [](const fs::path&) { return std::string("/proc/self/status"); }, "kernel file"},
      {"over 1 MiB",
       [](const fs::path& d) {
         const fs::path p = d / "big.script";
         std::ofstream out(p);
         // Each line is 23 bytes, so 70000 of them make 1610000, well over the limit of 1048576.
         // Every line is valid, which leaves the size as the only reason to refuse.
         for (int k = 0; k < 70000; ++k) out << "1 press Play # padding\n";
         return p.string();
       },
       "at most 1048576"},
      {"a line over 4 KiB",
       [](const fs::path& d) {
         const fs::path p = d / "long.script";
         // The bad line comes second, so the message must count lines and say 2. It is 20
         // characters of command plus 5000 of text.
         std::ofstream(p) << "0.5 press Play\n1 expect-text Title " << std::string(5000, 'x') << "\n";
         return p.string();
       },
       "long.script:2: the line is longer than 4096"},
      {"binary bytes",
       [](const fs::path& d) {
         const fs::path p = d / "nul.script";
         // The length is given because a string made from the literal alone would stop at the
         // first NUL: 15 characters with the newline, then 3 NULs, make 18.
         std::ofstream(p, std::ios::binary) << std::string("0.5 press Play\n\0\0\0", 18);
         return p.string();
       },
       "NUL"},
      {"a time beyond a day",
       [](const fs::path& d) {
         const fs::path p = d / "late.script";
         // A day is 86400 seconds, so the second line is half a second too late.
         std::ofstream(p) << "0.5 press Play\n86400.5 press Exit\n";
         return p.string();
       },
       "late.script:2"},
      {"missing file", [](const fs::path& d) { return (d / "none.script").string(); }, "No such file"},
  };
  return cases;
}
}  // namespace

TEST(Script, FilesThatAreNotScriptsAreRefusedAtOnce) {
  testkit::TempDir d;
  for (const FileCase& c : notScripts()) {
    SCOPED_TRACE(c.name);
    const std::string path = c.make(d.path());
    try {
      app::Script::load(path);
      ADD_FAILURE() << "accepted " << path;
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      // The path must be in the message as well as the reason, so the player can tell which file
      // was meant.
      EXPECT_NE(what.find(path), std::string::npos) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
  // The limits themselves are allowed.
  const fs::path edge = d.path() / "edge.script";
  // Both lines sit exactly on a limit: a time of 86400, and 20 characters of command plus 4075 of
  // text, which is 4095, or 4096 with the newline.
  std::ofstream(edge) << "86400 press Exit\n0 expect-text Title " << std::string(4096 - 21, 'y') << "\n";
  EXPECT_EQ(app::Script::load(edge.string()).steps().size(), 2u);
}

// The same refusals seen from outside: exit code 2, the reason on the error output, and no save
// made.
TEST(Script, TheBinaryRefusesThemWithExitTwoBeforeTouchingTheSave) {
  testkit::TempDir d;
  const fs::path save = d.path() / "save";
  for (const FileCase& c : notScripts()) {
    SCOPED_TRACE(c.name);
    const std::string path = c.make(d.path());
    testkit::RunOptions o;
    o.timeout = std::chrono::seconds(10);  // a hang would be the fault; it shows as a time-out
    const auto r = testkit::runStuntline({"--headless", "--data-dir", save.string(), "--script", path}, o);
    EXPECT_FALSE(r.timedOut) << "still reading after " << r.seconds << " s";
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Removing a name that does not exist is no error for fs::remove, so this can follow each case
    // and not just the pipe.
    fs::remove(d.path() / "pipe.script");
  }
  // Checked once after the loop: all cases share this folder, so a single run that opened the save
  // too early would show.
  EXPECT_FALSE(fs::exists(save / "prefs.db"));
}
