// Touches meet the UI the way a player sees it: the top-most drawn target
// wins, hidden or see-through things are not there, and what the UI takes
// never reaches the game.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRouter.h"
#include "engine/ui/Widgets.h"

namespace engine {
namespace {

// Synthetic touches, keys and wheel turns are sent through the router, and the outcome is read
// from handler counters, widget state and the touches left over for the game. One fixture calls
// route() directly and keeps what it returns; the other installs the router in a Runtime, where
// sent touches wait for tick() and the leftovers land in the Input service. Widgets share one
// canvas, and one created later lies over its earlier siblings. Destroyed objects go at the end of
// a frame, so loops that rebuild their widgets tick after destroying them.
class UiRouterTest : public ::testing::Test {
 protected:
  Runtime rt;
  UiRouter router{rt};
  // Members are initialised in the order they are declared, and makeCanvas() uses rt, so this has
  // to stay below rt.
  GameObject& canvas = makeCanvas();
  glm::vec2 screen{1280, 720};
  // What the latest send() left for the game; it is replaced by each call, not added to.
  std::vector<Touch> toGame;

  GameObject& makeCanvas() {
    GameObject& c = rt.createObject("Canvas");
    c.addComponent<Canvas>();
    return c;
  }
  // The anchor is the parent's lower left corner. Directly under the canvas, on a 1280 by 720
  // screen, the centre is therefore also the screen position a test has to touch. The Image gives
  // the widget something to be hit.
  GameObject& widget(const char* name, glm::vec2 center, glm::vec2 size, Transform* parent = nullptr) {
    GameObject& o = rt.createObject(name, parent ? parent : &canvas.transform());
    o.addComponent<RectTransform>().at({0, 0}, center, size);
    o.addComponent<Image>();
    return o;
  }
  // The listener keeps the pointer itself, so the counter must live for as long as the button can
  // still be clicked.
  Button& button(const char* name, glm::vec2 center, glm::vec2 size, int* clicks, Transform* parent = nullptr) {
    auto& b = widget(name, center, size, parent).addComponent<Button>();
    b.addListener([clicks](Button&) { ++*clicks; });
    return b;
  }
  // Routes a single touch as one step. The last field stays zero even for a move, so whatever a
  // drag does in these tests comes from the positions.
  void send(int finger, TouchPhase phase, glm::vec2 at) {
    toGame = router.route({{finger, phase, at, {0, 0}}}, screen);
  }
  void tap(glm::vec2 at) {
    send(0, TouchPhase::Began, at);
    send(0, TouchPhase::Ended, at);
  }
};

TEST_F(UiRouterTest, TopMostDrawnTargetTakesTheTouch) {
  struct Case {
    const char* what;
    std::function<void(GameObject& front)> setup;
    bool backClicked;
  };
  const Case cases[] = {
      {"panel drawn over the button", [](GameObject&) {}, false},
      {"panel hidden", [](GameObject& f) { f.setActive(false); }, true},
      {"panel not a raycast target", [](GameObject& f) { f.getComponent<Image>()->raycastTarget = false; }, true},
      {"panel's parent hidden", [](GameObject& f) { f.transform().parent()->gameObject().setActive(false); }, true},
  };
  for (const Case& c : cases) {
    // A new runtime for each case, so a panel hidden or changed by one setup cannot affect the
    // next; of the fixture only the screen size is used.
    Runtime fresh;
    UiRouter r(fresh);
    GameObject& cv = fresh.createObject("Canvas");
    cv.addComponent<Canvas>();
    int clicks = 0;
    GameObject& back = fresh.createObject("Back", &cv.transform());
    back.addComponent<RectTransform>().at({0, 0}, {200, 200}, {200, 200});
    back.addComponent<Image>();
    back.addComponent<Button>().addListener([&](Button&) { ++clicks; });
    // Gives the panel a parent of its own, so that the last case can hide it without hiding the
    // canvas and the button too.
    GameObject& holder = fresh.createObject("Holder", &cv.transform());
    GameObject& front = fresh.createObject("Front", &holder.transform());
    front.addComponent<RectTransform>().at({0, 0}, {250, 200}, {200, 200});
    front.addComponent<Image>();
    c.setup(front);
    // Back covers x 100 to 300 and Front 150 to 350. The touch at 150 lies on both, exactly on
    // Front's left edge, so that edge has to count as inside.
    auto out = r.route({{0, TouchPhase::Began, {150, 200}, {}}}, screen);
    r.route({{0, TouchPhase::Ended, {150, 200}, {}}}, screen);
    EXPECT_EQ(clicks > 0, c.backClicked) << c.what;
    EXPECT_TRUE(out.empty()) << c.what << ": a touch on the UI reached the game";
  }
}

TEST_F(UiRouterTest, TouchesOffTheUiGoToTheGameAndOnItDoNot) {
  int clicks = 0;
  button("Play", {640, 360}, {200, 80}, &clicks);
  send(3, TouchPhase::Began, {100, 100});
  ASSERT_EQ(toGame.size(), 1u);
  EXPECT_EQ(toGame[0].fingerId, 3);
  send(4, TouchPhase::Began, {640, 360});
  EXPECT_TRUE(toGame.empty());
  // A touch keeps its owner for its whole life, wherever it moves.
  send(4, TouchPhase::Moved, {100, 100});
  EXPECT_TRUE(toGame.empty());
  // Finger 3 began off the UI, so it remains the game's even while it is over the button.
  send(3, TouchPhase::Moved, {640, 360});
  EXPECT_EQ(toGame.size(), 1u);
}

TEST_F(UiRouterTest, NonInteractableButtonCoversWhatIsBehindItAndFiresNothing) {
  int backClicks = 0, frontClicks = 0;
  button("Under", {640, 360}, {300, 300}, &backClicks);
  Button& greyed = button("Greyed", {640, 360}, {200, 80}, &frontClicks);
  greyed.interactable = false;
  int presses = 0;
  greyed.onPress.push_back([&](Button&) { ++presses; });
  send(0, TouchPhase::Began, {640, 360});
  EXPECT_TRUE(toGame.empty());
  send(0, TouchPhase::Ended, {640, 360});
  // The counters only go up, so a sum of zero means that none of the three handlers ran.
  EXPECT_EQ(frontClicks + presses + backClicks, 0);
}

TEST_F(UiRouterTest, HoldControlsSeePressAndReleaseAndClickOnlyWhenReleasedInside) {
  struct Case {
    glm::vec2 releaseAt;
    TouchPhase end;
    bool clicked;
  };
  // The button spans 560 to 720 across, so the second release is outside it. The third ends at the
  // centre and still must not click: a cancelled touch is no click wherever it ends.
  const Case cases[] = {{{640, 360}, TouchPhase::Ended, true},
                        {{1000, 100}, TouchPhase::Ended, false},
                        {{640, 360}, TouchPhase::Canceled, false}};
  for (const Case& c : cases) {
    int clicks = 0, presses = 0, releases = 0;
    Button& gas = button("Gas", {640, 360}, {160, 160}, &clicks);
    gas.onPress.push_back([&](Button&) { ++presses; });
    gas.onRelease.push_back([&](Button&) { ++releases; });
    send(0, TouchPhase::Began, {640, 360});
    // Holding still must not repeat the press; the count is checked after these frames.
    for (int frame = 0; frame < 3; ++frame) send(0, TouchPhase::Stationary, {640, 360});
    EXPECT_TRUE(gas.pressed);
    EXPECT_EQ(presses, 1);
    send(0, TouchPhase::Moved, c.releaseAt);
    send(0, c.end, c.releaseAt);
    EXPECT_FALSE(gas.pressed);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(clicks > 0, c.clicked);
    // Without the destroy and the tick, the next round's button would share its place with this
    // one.
    rt.destroy(gas.gameObject());
    rt.tick();
  }
}

TEST_F(UiRouterTest, HeldButtonLetsGoWhenItsPanelHides) {
  int clicks = 0, releases = 0;
  GameObject& panel = rt.createObject("Panel", &canvas.transform());
  Button& brake = button("Brake", {200, 200}, {150, 150}, &clicks, &panel.transform());
  brake.onRelease.push_back([&](Button&) { ++releases; });
  send(1, TouchPhase::Began, {200, 200});
  panel.setActive(false);
  // The router learns of the hidden panel when it next routes the finger. The finger is still
  // where the button was, yet this must count as a release without a click.
  send(1, TouchPhase::Stationary, {200, 200});
  EXPECT_FALSE(brake.pressed);
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiRouterTest, TwoFingersHoldTwoButtonsAtOnce) {
  int a = 0, b = 0;
  Button& left = button("Left", {100, 100}, {150, 150}, &a);
  Button& right = button("Right", {1180, 100}, {150, 150}, &b);
  // Both touches arrive in one call, so the router has to keep a held button per finger instead of
  // a single current one.
  toGame = router.route({{1, TouchPhase::Began, {100, 100}, {}}, {2, TouchPhase::Began, {1180, 100}, {}}}, screen);
  EXPECT_TRUE(left.pressed && right.pressed);
  send(1, TouchPhase::Ended, {100, 100});
  EXPECT_FALSE(left.pressed);
  EXPECT_TRUE(right.pressed);
}

TEST_F(UiRouterTest, SliderFollowsTheDrag) {
  auto& s = widget("Volume", {640, 360}, {400, 40}).addComponent<Slider>();
  float seen = -1;
  s.onValueChanged.push_back([&](float v) { seen = v; });
  // The slider spans x 440 to 840, so 540 is (540 - 440) / 400 = 0.25. The later move to 2000
  // would give 3.9 and is held at 1.
  send(0, TouchPhase::Began, {540, 360});
  EXPECT_NEAR(s.value(), 0.25f, 1e-3f);
  send(0, TouchPhase::Moved, {2000, 360});
  EXPECT_FLOAT_EQ(s.value(), 1.0f);
  EXPECT_FLOAT_EQ(seen, 1.0f);
}

TEST_F(UiRouterTest, DragInAScrollStripScrollsInsteadOfClicking) {
  GameObject& strip = widget("Strip", {640, 360}, {800, 200});
  auto& scroll = strip.addComponent<ScrollStrip>();
  GameObject& content = rt.createObject("Content", &strip.transform());
  auto& crt = content.addComponent<RectTransform>();
  crt.at({0.5f, 0.5f}, {0, 0}, {2000, 200});
  scroll.content = handleTo(&crt);
  int clicks = 0;
  button("Car1", {1000, 100}, {180, 180}, &clicks, &content.transform());
  // The content's left edge is at 640 - 1000 on screen; the car's centre is 1000 units into it.
  const glm::vec2 onCar{640.0f, 360.0f};
  ASSERT_EQ(router.hitTest(onCar, screen)->name(), "Car1");
  send(0, TouchPhase::Began, onCar);
  // The content moves with the finger: the car's centre goes from 640 to 580, and so does the
  // touch. The release is thus still over the button, and it is the drag, not the position, that
  // must prevent the click.
  send(0, TouchPhase::Moved, onCar + glm::vec2(-60, 0));
  send(0, TouchPhase::Ended, onCar + glm::vec2(-60, 0));
  EXPECT_EQ(clicks, 0);
  EXPECT_FLOAT_EQ(crt.anchoredPosition.x, -60.0f);
  // Outside the strip's window its content is clipped away: not hittable.
  EXPECT_EQ(router.hitTest({100, 360}, screen), nullptr);
}

TEST_F(UiRouterTest, AnAreaSliderFollowsTheFingerOnBothAxes) {
  auto& pad = widget("Pad", {640, 360}, {200, 100}).addComponent<Slider>();
  pad.area = true;
  std::vector<glm::vec2> seen;
  pad.onAreaChanged.push_back([&](glm::vec2 v) { seen.push_back(v); });
  // The pad covers x 540 to 740 and y 310 to 410, so this is 50 / 200 and 25 / 100, a quarter on
  // both axes.
  send(0, TouchPhase::Began, {590, 335});
  EXPECT_TRUE(toGame.empty());
  send(0, TouchPhase::Moved, {2000, 335});  // past the edge: held at 1
  send(0, TouchPhase::Moved, {640, 1000});
  send(0, TouchPhase::Ended, {640, 1000});
  // One notice for the touch down and one for each of the two moves; lifting the finger adds none.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FLOAT_EQ(seen[0].x, 0.25f);
  EXPECT_FLOAT_EQ(seen[0].y, 0.25f);
  EXPECT_EQ(seen[1], glm::vec2(1.0f, 0.25f));
  EXPECT_EQ(seen[2], glm::vec2(0.5f, 1.0f));
  EXPECT_FLOAT_EQ(pad.value(), 0.0f) << "the bar value is not the pad's";
}

TEST_F(UiRouterTest, TextFieldTakesFocusAndTyping) {
  auto& field = widget("Name", {640, 360}, {400, 60}).addComponent<InputField>();
  std::string ended;
  field.onEndEdit.push_back([&](const std::string& s) { ended = s; });
  // With no field focused the text is refused, which the router reports by returning false.
  EXPECT_FALSE(router.textInput("x"));
  tap({640, 360});
  EXPECT_TRUE(field.focused);
  router.textInput("Zoë");
  router.keyInput("Backspace", false, false);  // removes the whole "ë"
  router.textInput("e!");
  // Shift makes the caret select the "!" it passes, so the "?" typed next replaces it: "Zoe!"
  // becomes "Zoe?".
  router.keyInput("Left", true, false);
  router.textInput("?");
  EXPECT_EQ(field.text, "Zoe?");
  // A touch away from the field takes the focus from it, and that ends the edit with the text as
  // it stands.
  tap({100, 100});
  EXPECT_FALSE(field.focused);
  EXPECT_EQ(ended, "Zoe?");
}

TEST_F(UiRouterTest, CanvasScalesToAnyWindowWithoutStretching) {
  struct Case {
    glm::vec2 screen;
    glm::vec2 layout;
  };
  // The scale is the smaller of width / 1280 and height / 720, and the layout is the screen
  // divided by it. For 1000 by 1000 that is 0.78125, which gives 1280 by 1280: the spare room goes
  // to the layout instead of stretching it.
  const Case cases[] = {{{2560, 1440}, {1280, 720}}, {{1920, 720}, {1920, 720}}, {{1000, 1000}, {1280, 1280}}};
  for (const Case& c : cases) {
    int clicks = 0;
    // Anchored to the top-right corner: must follow that corner on every shape.
    GameObject& o = rt.createObject("Close", &canvas.transform());
    o.addComponent<RectTransform>().at({1, 1}, {-50, -50}, {80, 80});
    o.addComponent<Image>();
    o.addComponent<Button>().addListener([&](Button&) { ++clicks; });
    // send() passes this member to the router, so it has to change before the tap.
    screen = c.screen;
    float s = Canvas::scaleFor(c.screen, {1280, 720});
    // The button's centre is 50 layout units in from the corner, so the offset is scaled to
    // pixels: at 2560 by 1440 the tap lands at 2460, 1340.
    tap(c.screen - glm::vec2(50 * s));
    EXPECT_EQ(clicks, 1) << c.screen.x << "x" << c.screen.y;
    EXPECT_NEAR(canvas.getComponent<Canvas>()->layoutSize.x, c.layout.x, 0.5f);
    EXPECT_NEAR(canvas.getComponent<Canvas>()->layoutSize.y, c.layout.y, 0.5f);
    rt.destroy(o);
    rt.tick();
  }
}

// The installed router: what scripts and tests send runs the same hit testing
// in the frame's input phase, and a finger held across a scene load touches
// nothing of the scene that went (under the address sanitizer this read a
// freed canvas before).
class InstalledRouterTest : public ::testing::Test {
 protected:
  Runtime rt;
  UiRouter& router = UiRouter::install(rt);
  // The service must be registered before it can be fetched and bound to the reference. This runs
  // while the fixture is being built and needs rt to exist already.
  Input& input = *[this] {
    rt.setService(std::make_shared<Input>());
    return rt.service<Input>();
  }();
  int clicks = 0, presses = 0, releases = 0;

  // Takes the runtime as a parameter so that it can serve as a scene's builder as well as be
  // called directly. The handlers count into the fixture, so the numbers outlast the scene's
  // objects.
  void buildMenu(Runtime& r) {
    GameObject& c = r.createObject("Canvas");
    c.addComponent<Canvas>();
    GameObject& o = r.createObject("Go", &c.transform());
    o.addComponent<RectTransform>().at({0, 0}, {640, 360}, {200, 100});
    o.addComponent<Image>();
    auto& b = o.addComponent<Button>();
    b.addListener([this](Button&) { ++clicks; });
    b.onPress.push_back([this](Button&) { ++presses; });
    b.onRelease.push_back([this](Button&) { ++releases; });
  }
};

TEST_F(InstalledRouterTest, AFingerHeldAcrossASceneLoadLetsGoAndStaysOffTheGame) {
  rt.scenes().add("Menu", [this](Runtime& r) { buildMenu(r); });
  rt.scenes().add("Next", [](Runtime& r) { r.createObject("Empty"); });
  rt.loadScene("Menu");
  rt.tick();
  int finger = router.touchDown({640, 360});
  // A sent touch does nothing until a frame runs; this one delivers the press.
  rt.tick();
  ASSERT_EQ(presses, 1);
  rt.loadScene("Next");
  rt.runFrames(3);  // the load, then frames with the finger still down
  EXPECT_EQ(rt.activeSceneName(), "Next");
  EXPECT_EQ(releases, 1) << "the hold control saw its release when its scene went";
  router.touchMove(finger, {700, 300});
  rt.tick();
  router.touchUp(finger);
  rt.tick();
  // The release came from the scene going away, and the later lift finds no button to click.
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(input.touches.empty()) << "a touch that began on the UI stays the UI's";
  // A new finger after the load is the game's as usual.
  router.touchDown({100, 100});
  rt.tick();
  ASSERT_EQ(input.touches.size(), 1u);
  EXPECT_EQ(input.touches[0].phase, TouchPhase::Began);
}

TEST_F(InstalledRouterTest, SentTouchesMeetTheUiInTheInputPhaseAndHeldOnesStay) {
  buildMenu(rt);
  // Created after "Go" under the same canvas, so it lies on top. At 400 by 300 around the same
  // centre it hides the whole 200 by 100 button.
  GameObject& cover = rt.createObject("Cover", &rt.findIncludingInactive("Canvas")->transform());
  cover.addComponent<RectTransform>().at({0, 0}, {640, 360}, {400, 300});
  cover.addComponent<Image>();
  GameObject& go = *rt.find("Go");
  // unreachable() answers with the reason a touch would miss the object, and with an empty string
  // when it would not.
  EXPECT_EQ(router.unreachable(go), "is covered by \"Cover\"");
  int f = router.touchDown(*router.centreOf(go));
  router.touchUp(f);
  rt.tick();
  EXPECT_EQ(clicks, 0) << "the panel over the button takes the tap";
  cover.setActive(false);
  EXPECT_EQ(router.unreachable(go), "");
  f = router.touchDown(*router.centreOf(go));
  // No further call is made for the finger; the router itself has to keep reporting it as held in
  // these frames.
  rt.runFrames(5);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(releases, 0) << "a held finger is stationary, not lifted";
  // The button's parent is the canvas, so this hides the whole menu under the finger.
  go.transform().parent()->gameObject().setActive(false);
  rt.tick();
  EXPECT_EQ(releases, 1) << "the held button lets go when its canvas hides";
  router.touchUp(f);
  rt.tick();
  EXPECT_EQ(clicks, 0);
  go.transform().parent()->gameObject().setActive(true);
  // The canvas is shown again first, since a hidden parent could otherwise be the reason reported.
  go.getComponent<Button>()->interactable = false;
  EXPECT_EQ(router.unreachable(go), "is not interactable");
  go.setActive(false);
  // The button is still not interactable here, so being inactive takes precedence as the reason.
  EXPECT_EQ(router.unreachable(go), "is inactive");
}

TEST(InputFieldTest, HandlersThatChangeTheHandlerListOrTheTextAreSafe) {
  Runtime rt;
  GameObject& o = rt.createObject("Field");
  auto& field = o.addComponent<InputField>();
  std::vector<std::string> seen;
  field.onValueChanged.push_back([&](const std::string& t) {
    seen.push_back(t);
    // Growing the list would move the handlers under a walk over the list itself.
    for (int i = 0; i < 8; ++i) field.onValueChanged.push_back([](const std::string&) {});
    // If the handlers were passed the field's own text, the second one would now see "changed"
    // instead of "a".
    field.text = "changed";
  });
  field.onValueChanged.push_back([&](const std::string& t) { seen.push_back(t); });
  field.insert("a");
  // Two entries, one from each recording handler; the eight added during the walk record nothing.
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "a"})) << "each handler sees the text of the change";
}

TEST_F(UiRouterTest, TheWheelScrollsTheStripUnderThePointerWithinItsEnds) {
  struct Case {
    const char* what;
    bool horizontal;
    float notches;
    float moved;  // the content's offset after the turn
  };
  // One notch moves the content by 80 units, and a list and a row move with opposite signs. The
  // result is held within the offsets: -100 notches would be 8000 and stops at 600, and 2 notches
  // on the row would be 160 and stop at 0.
  for (const Case& c :
       {Case{"down a list", false, -1, 80}, Case{"up at the top", false, 1, 0}, Case{"far down", false, -100, 600},
        Case{"a row, turned towards the player", true, -1, -80}, Case{"a row, turned away", true, 2, 0}}) {
    SCOPED_TRACE(c.what);
    GameObject& strip = widget("Strip", {640, 360}, {400, 200});
    auto& scroll = strip.addComponent<ScrollStrip>();
    scroll.horizontal = c.horizontal;
    scroll.minOffset = c.horizontal ? -600 : 0;
    scroll.maxOffset = c.horizontal ? 0 : 600;
    GameObject& content = rt.createObject("Content", &strip.transform());
    auto& crt = content.addComponent<RectTransform>();
    scroll.content = handleTo(&crt);
    int clicks = 0;
    button("Row", {200, 100}, {100, 50}, &clicks, &content.transform());
    // The strip takes the turn even when it is already at its end and nothing moves, as in the
    // second case.
    EXPECT_TRUE(router.wheel({640, 360}, c.notches)) << "over a button inside the strip";
    EXPECT_FLOAT_EQ(c.horizontal ? crt.anchoredPosition.x : crt.anchoredPosition.y, c.moved);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(router.wheel({100, 100}, -1)) << "beside the strip nothing scrolls";
    // A strip that is not interactable must refuse the wheel and leave its content exactly where
    // it was.
    scroll.interactable = false;
    const glm::vec2 before = crt.anchoredPosition;
    EXPECT_FALSE(router.wheel({640, 360}, -1));
    EXPECT_EQ(crt.anchoredPosition, before);
    rt.destroy(strip);
    rt.tick();  // gone at the end of the frame
  }
}

}  // namespace
}  // namespace engine
