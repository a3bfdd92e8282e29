/*
 * Shows why a run was refused, with one button that loads the scene the caller named.
 */
#include "game/scenes/RefusedNotice.h"

#include "engine/core/Runtime.h"
#include "engine/ui/Widgets.h"
#include "game/ui/UiKit.h"

namespace game {

void buildRefusedNotice(engine::Runtime& rt, std::string_view backScene, const std::string& why) {
  using namespace ui;
  auto& c = canvas(rt, "RefusedCanvas");
  fillImage(c, "RefusedBg", Colors::night);
  auto& title = text(c, "RefusedTitle", "THIS RUN CANNOT START", Center, {0, 90}, {900, 60}, 40, Colors::white);
  title.bold = true;
  text(c, "RefusedWhy", "The save asks for what the game does not have: " + why, Center, {0, 10}, {1000, 80}, 22,
       Colors::dim)
      .bestFit = true;
  // The button's callback runs long after this call returns, so it captures its own string; a
  // captured string_view could point at text already gone.
  const std::string back(backScene);
  button(
      c, "RefusedBack", "BACK", Center, {0, -90}, {240, 70}, Colors::blue,
      [back](engine::Button& b) { b.runtime().loadScene(back); }, "pill");
}

}  // namespace game
