// SDL's events as the window's input layer reads them: a gamepad's buttons by
// name, held and just pressed, and the mouse wheel scrolling the strip under
// the pointer. It opens a GL window, so the sanitizer build runs it with the
// other window tests (the GL driver keeps allocations of its own).
#include <gtest/gtest.h>

#include <cstdlib>

#include <SDL.h>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/platform/AppEvents.h"
#include "engine/platform/SdlInput.h"
#include "engine/platform/SdlWindow.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRouter.h"
#include "engine/ui/Widgets.h"

namespace engine {
namespace {

void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

SDL_Event padButton(bool down, Uint8 button) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = button;
  e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

TEST(SdlInput, GamepadButtonsAndTheWheelReachTheGame) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlWindow window;
  // A quarter of the canvas's reference size: window points are not canvas units.
  if (!window.open(SdlWindow::Options::picture(320, 180))) GTEST_SKIP() << "no window here: " << window.error();
  Runtime rt;
  UiRouter::install(rt);
  SdlInput input(rt, window);
  Input& in = *rt.service<Input>();

  push(padButton(true, SDL_CONTROLLER_BUTTON_START));
  input.pollEvents(rt);
  EXPECT_TRUE(in.padButtonDown("start"));
  EXPECT_TRUE(in.padButton("start"));
  input.pollEvents(rt);
  EXPECT_FALSE(in.padButtonDown("start")) << "just pressed for one frame";
  EXPECT_TRUE(in.padButton("start")) << "held until let go";
  push(padButton(false, SDL_CONTROLLER_BUTTON_START));
  input.pollEvents(rt);
  EXPECT_FALSE(in.padButton("start"));

  GameObject& canvas = rt.createObject("Canvas");
  canvas.addComponent<Canvas>();
  GameObject& list = rt.createObject("List", &canvas.transform());
  list.addComponent<RectTransform>().at({0, 0}, {640, 360}, {400, 200});
  list.addComponent<Image>();
  auto& strip = list.addComponent<ScrollStrip>();
  strip.horizontal = false;
  strip.minOffset = 0;
  strip.maxOffset = 500;
  auto& content = rt.createObject("Rows", &list.transform()).addComponent<RectTransform>();
  strip.content = handleTo(&content);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -1;
  wheel.wheel.preciseY = -1.5f;  // a touchpad's part notches count
  wheel.wheel.mouseX = 160;      // the list's middle, in window points from the top left
  wheel.wheel.mouseY = 90;
  push(wheel);
  input.pollEvents(rt);
  EXPECT_FLOAT_EQ(content.anchoredPosition.y, 1.5f * rt.service<UiRouter>()->wheelStep);
  wheel.wheel.mouseX = 10;  // beside the list
  push(wheel);
  input.pollEvents(rt);
  EXPECT_FLOAT_EQ(content.anchoredPosition.y, 1.5f * rt.service<UiRouter>()->wheelStep);
}

SDL_Event mouse(bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// A touchpad tap can put the press and the release in one frame's events.
TEST(SdlInput, APressAndReleaseInOneFrameIsAClick) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlWindow window;
  if (!window.open(SdlWindow::Options::picture(320, 180))) GTEST_SKIP() << "no window here: " << window.error();
  Runtime rt;
  UiRouter& router = UiRouter::install(rt);
  SdlInput input(rt, window);
  GameObject& canvas = rt.createObject("Canvas");
  canvas.addComponent<Canvas>();
  GameObject& go = rt.createObject("Go", &canvas.transform());
  go.addComponent<RectTransform>().at({0, 0}, {640, 360}, {400, 200});  // the window's middle
  go.addComponent<Image>();
  int clicks = 0;
  go.addComponent<Button>().addListener([&](Button&) { ++clicks; });
  auto frame = [&] {
    input.pollEvents(rt);
    router.pollEvents(rt);
  };
  struct Case {
    const char* what;
    std::vector<std::vector<SDL_Event>> frames;  // the events of each frame
    int clicks;
  };
  const Case cases[] = {
      {"down and up in one frame", {{mouse(true, 160, 90), mouse(false, 160, 90)}, {}}, 1},
      {"down, then up a frame later", {{mouse(true, 160, 90)}, {mouse(false, 160, 90)}, {}}, 1},
      {"two taps in two frames",
       {{mouse(true, 160, 90), mouse(false, 160, 90)}, {mouse(true, 160, 90), mouse(false, 160, 90)}, {}},
       2},
      {"down on it, up beside it in one frame", {{mouse(true, 160, 90), mouse(false, 10, 10)}, {}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clicks = 0;
    for (const auto& events : c.frames) {
      for (const SDL_Event& e : events) push(e);
      frame();
    }
    frame();
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_TRUE(rt.service<Input>()->touches.empty()) << "no touch is left behind";
  }
}

// Minimised or hidden is the background (the app-open ad's moment on return);
// another window taking the focus is only a focus change.
TEST(SdlInput, FocusChangesAreNotTheAppGoingToTheBackground) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlWindow window;
  if (!window.open(SdlWindow::Options::picture(64, 64))) GTEST_SKIP() << "no window here: " << window.error();
  Runtime rt;
  UiRouter::install(rt);
  SdlInput input(rt, window);
  AppEvents& events = *rt.service<AppEvents>();
  int lost = 0, back = 0, fore = 0;
  events.onFocusLost.push_back([&] { ++lost; });
  events.onBackground.push_back([&] { ++back; });
  events.onForeground.push_back([&] { ++fore; });
  auto send = [&](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = SDL_GetWindowID(window.handle());
    push(e);
    input.pollEvents(rt);
  };
  send(SDL_WINDOWEVENT_FOCUS_LOST);
  send(SDL_WINDOWEVENT_FOCUS_GAINED);
  send(SDL_WINDOWEVENT_FOCUS_LOST);
  send(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(lost, 2);
  EXPECT_EQ(back, 0);
  EXPECT_EQ(fore, 0) << "two focus switches bring no app-open ad";
  send(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_EQ(back, 1);
  EXPECT_TRUE(events.inBackground());
  send(SDL_WINDOWEVENT_RESTORED);
  send(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(fore, 1) << "the return from minimised is the foreground";
}

// A key has a name on the layout and a place on the board; bindings go by place. The
// desktop's emulated tilt leans only where the game's key layer says (tiltKeys), never
// from a held key alone.
TEST(SdlInput, KeysComeByNameAndByPlaceAndOnlyTheGameLeansTheTilt) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlWindow window;
  if (!window.open(SdlWindow::Options::picture(64, 64))) GTEST_SKIP() << "no window here: " << window.error();
  Runtime rt;
  UiRouter::install(rt);
  SdlInput input(rt, window);
  Input& in = *rt.service<Input>();
  auto key = [&](bool down, SDL_Scancode place, SDL_Keycode printed) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = place;
    e.key.keysym.sym = printed;
    push(e);
    input.pollEvents(rt);
  };
  key(true, SDL_SCANCODE_W, SDLK_z);  // a French board prints Z where W sits
  EXPECT_TRUE(in.key("Z"));
  EXPECT_TRUE(in.keyAt("W"));
  EXPECT_TRUE(in.keyAtDown("W"));
  EXPECT_EQ(in.placesDown(), std::vector<std::string>{"W"});
  EXPECT_FALSE(in.keyAt("Z"));
  key(false, SDL_SCANCODE_W, SDLK_z);
  EXPECT_FALSE(in.keyAt("W"));
  EXPECT_FALSE(in.key("Z"));

  if (in.hasAccelerometer) GTEST_SKIP() << "a real accelerometer tilts here";
  rt.time().unscaledDeltaTime = 1.0f / 60.0f;  // the lean eases in over real time
  key(true, SDL_SCANCODE_LEFT, SDLK_LEFT);
  for (int i = 0; i < 30; ++i) input.pollEvents(rt);
  EXPECT_EQ(in.acceleration.x, 0.0f) << "a held key alone leans nothing";
  in.tiltKeys = -1.0f;
  for (int i = 0; i < 30; ++i) input.pollEvents(rt);
  EXPECT_LT(in.acceleration.x, -0.2f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A first start fills the usable area at 16:9, centred: never cut off at the bottom, never off to the left.
TEST(SdlWindowPlacement, TheLargestSixteenByNineTheUsableAreaHoldsCentred) {
  struct Case {
    int x, y, w, h;
    SdlWindow::Placement want;
  };
  const Case cases[] = {
      {0, 0, 1920, 1040, {36, 0, 1848, 1039}},       // a full-HD screen less a 40 px panel
      {0, 27, 1280, 693, {24, 27, 1232, 693}},       // a 1280x720 screen with a top bar: nothing cut
      {0, 0, 1024, 1280, {0, 352, 1024, 576}},       // a narrow, tall screen: full width, centred down
      {1920, 0, 2560, 1440, {1920, 0, 2560, 1440}},  // the second screen of two
      {0, 0, 500, 300, {0, 0, 640, 360}},            // too small: the minimum
  };
  for (const Case& c : cases) {
    const SdlWindow::Placement p = SdlWindow::firstPlacement(c.x, c.y, c.w, c.h);
    EXPECT_EQ(p.x, c.want.x) << c.w << "x" << c.h;
    EXPECT_EQ(p.y, c.want.y) << c.w << "x" << c.h;
    EXPECT_EQ(p.w, c.want.w) << c.w << "x" << c.h;
    EXPECT_EQ(p.h, c.want.h) << c.w << "x" << c.h;
    EXPECT_LE(p.y + p.h, c.y + std::max(c.h, SdlWindow::kMinHeight)) << "the bottom is on the screen";
  }
}

}  // namespace
}  // namespace engine
