// SDL's events as the window's input layer reads them: a gamepad's buttons by
// name, held and just pressed, and the mouse wheel scrolling the strip under
// the pointer. It opens a GL window, so the sanitizer build runs it with the
// other window tests (the GL driver keeps allocations of its own).
#include <gtest/gtest.h>

#include <cstdlib>

#include <SDL.h>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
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

}  // namespace
}  // namespace engine
