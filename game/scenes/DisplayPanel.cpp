/*
 * Builds the display settings panel from a small table and wires it to a DisplayScreen on the
 * panel's root. Each table row pairs a value text on the screen with the step method its two
 * arrows call, with -1 or 1. The value texts start empty and reach the screen as handles, and the
 * root is hidden before the screen is returned.
 */
#include "game/scenes/DisplayPanel.h"

#include "game/menus/DisplayScreen.h"
#include "game/scenes/MenuKit.h"

namespace game {

DisplayScreen& buildDisplayPanel(engine::GameObject& canvas) {
  using namespace ui;
  using menukit::call;
  auto& panel = menukit::modal(canvas, "DisplayPanel", {640, 460}, "DISPLAY");
  auto& root = panel.transform().parent()->gameObject();
  auto& screen = root.addComponent<DisplayScreen>();
  // Rows as on the settings panel: label, then the value between two arrows.
  struct Row {
    const char* id;
    const char* label;
    // Pointers to members let one loop fill a different field and call a different method for each
    // row.
    engine::Handle<engine::Text> DisplayScreen::*value;
    void (DisplayScreen::*step)(int);
  };
  const Row rows[] = {
      {"Mode", "WINDOW", &DisplayScreen::modeText, &DisplayScreen::stepMode},
      {"Size", "SIZE", &DisplayScreen::sizeText, &DisplayScreen::stepSize},
      {"Cap", "FRAME CAP", &DisplayScreen::capText, &DisplayScreen::stepCap},
  };
  float y = -140;
  for (const Row& r : rows) {
    const std::string id = std::string("Display") + r.id;
    deco(panel, id + "Row", Top, {0, y}, {580, 62}, {1, 1, 1, 0.04f}, "rounded");
    text(panel, id + "Label", r.label, TopLeft, {150, y}, {180, 40}, 24, Colors::white, engine::TextAlign::Left).bold =
        true;
    deco(panel, id + "Well", TopLeft, {440, y}, {290, 48}, Colors::track, "pill");
    // The table row is gone when an arrow is pressed, so the handlers keep their own copy of the
    // method pointer.
    auto step = r.step;
    iconButton(panel, id + "Down", "chevron_left", TopLeft, {319, y}, {44, 44}, Colors::blue,
               call<DisplayScreen>(screen, [step](DisplayScreen& s) { (s.*step)(-1); }));
    iconButton(panel, id + "Up", "chevron_right", TopLeft, {561, y}, {44, 44}, Colors::blue,
               call<DisplayScreen>(screen, [step](DisplayScreen& s) { (s.*step)(1); }));
    // The well spans x 295 to 585 and the arrows take 297 to 341 and 539 to 583, so a width of 190
    // keeps the value between them, at 345 to 535.
    auto& value = text(panel, id + "Value", "", TopLeft, {440, y}, {190, 40}, 22, Colors::gold);
    value.bold = true;
    value.bestFit = true;
    value.minFontSize = 14;
    screen.*(r.value) = engine::handleTo(&value);
    y -= 74;
  }
  text(panel, "DisplayNote", "F11 switches between the window and the whole screen.", Top, {0, y + 14}, {580, 26}, 17,
       Colors::dim);
  button(panel, "DisplayExit", "DONE", Bottom, {0, 50}, {220, 64}, Colors::green,
         call<DisplayScreen>(screen, [](DisplayScreen& s) { s.gameObject().setActive(false); }), "rounded");
  root.setActive(false);
  return screen;
}

}  // namespace game
