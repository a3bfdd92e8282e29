/*
 * Builds the key binding panel in one pass and wires it to a ControlsScreen placed on the panel's
 * root. Each action gets a row whose buttons ask the screen to listen for a new binding, and each
 * button's label is handed back to the screen with its action and slot. The status line and the
 * capture cover are handed over the same way, and the root is hidden before the screen is
 * returned.
 */
#include "game/scenes/ControlsPanel.h"

#include "game/menus/ControlsScreen.h"
#include "game/scenes/MenuKit.h"
#include "game/state/ControlBindings.h"

namespace game {

ControlsScreen& buildControlsPanel(engine::GameObject& canvas) {
  using namespace ui;
  using menukit::call;
  constexpr glm::vec2 kSize{1040, 660};
  auto& panel = menukit::modal(canvas, "ControlsPanel", kSize, "CONTROLS");
  // The modal's inner panel is what comes back; its parent carries the screen, so DONE hides the
  // whole modal by switching off the screen's own object.
  auto& root = panel.transform().parent()->gameObject();
  auto& screen = root.addComponent<ControlsScreen>();

  // Columns: the action, two keys, the gamepad; cells centred at these x from the panel's left.
  constexpr float kLabelX = 210, kKeyX[2] = {480, 690}, kPadX = 900, kCell = 196, kFirstRow = -140, kRow = 48;
  const char* heads[] = {"KEY", "OTHER KEY", "GAMEPAD"};
  const float headX[] = {kKeyX[0], kKeyX[1], kPadX};
  for (int i = 0; i < 3; ++i)
    text(panel, std::string("ControlsHead") + std::to_string(i), heads[i], TopLeft, {headX[i], -112}, {kCell, 30}, 18,
         Colors::dim)
        .bold = true;
  float y = kFirstRow;
  for (const controls::Action& a : controls::actions()) {
    const std::string id = a.id;
    deco(panel, "ControlsRow_" + id, Top, {0, y}, {kSize.x - 60, kRow - 6}, {1, 1, 1, 0.04f}, "rounded");
    text(panel, "ControlsAction_" + id, a.label, TopLeft, {kLabelX, y}, {300, 40}, 22, Colors::white,
         engine::TextAlign::Left)
        .bold = true;
    // Slot -1 is the gamepad cell and the slots from 0 are keys. kKeyX has two entries, so
    // kKeySlots must not exceed 2 without another column.
    for (int slot = -1; slot < ControlsScreen::kKeySlots; ++slot) {
      const std::string name = "Bind_" + id + (slot < 0 ? "_pad" : "_key" + std::to_string(slot));
      // The handler copies id and slot, because both are gone once the loops move on.
      auto& b = button(panel, name, "-", TopLeft, {slot < 0 ? kPadX : kKeyX[slot], y}, {kCell, kRow - 12},
                       slot < 0 ? Colors::card : Colors::track,
                       call<ControlsScreen>(screen, [id, slot](ControlsScreen& s) { s.listen(id, slot); }), "rounded");
      engine::Text* label = labelOf(b);
      if (label) {
        label->fontSize = 20;
        label->color = slot < 0 ? Colors::dim : Colors::gold;
      }
      screen.cells.push_back({id, slot, engine::handleTo(label)});
    }
    y -= kRow;
  }
  // y is now one row below the last action, so the note and status follow the length of the action
  // list: with 8 actions it is -140 - 8 * 48 = -524.
  text(panel, "ControlsNote", "Esc is always back. The stick and the triggers steer and drive as well.", Top,
       {0, y - 2}, {kSize.x - 80, 26}, 17, Colors::dim);
  auto& status = text(panel, "ControlsStatus", "", Top, {0, y - 34}, {kSize.x - 80, 30}, 21, Colors::accent);
  status.bold = true;
  screen.status = engine::handleTo(&status);

  button(panel, "ControlsReset", "RESET TO DEFAULTS", Bottom, {-150, 50}, {280, 64}, Colors::red,
         call<ControlsScreen>(screen, [](ControlsScreen& s) { s.resetToDefaults(); }), "rounded");
  button(panel, "ControlsExit", "DONE", Bottom, {170, 50}, {220, 64}, Colors::green,
         call<ControlsScreen>(screen, [](ControlsScreen& s) { s.gameObject().setActive(false); }), "rounded");

  // The cover while a cell waits: it takes every touch, so only CANCEL (or Esc) answers the pointer.
  auto& cover = image(panel, "BindCapture", Center, {0, 0}, kSize, {0.02f, 0.03f, 0.07f, 0.9f}, "rounded");
  auto& ask = text(cover.gameObject(), "BindCaptureText", "", Center, {0, 50}, {kSize.x - 80, 50}, 34, Colors::white);
  ask.bold = true;
  text(cover.gameObject(), "BindCaptureHint", "Esc cancels", Center, {0, -6}, {600, 30}, 20, Colors::dim);
  button(cover.gameObject(), "BindCancel", "CANCEL", Center, {0, -90}, {220, 64}, Colors::blue,
         call<ControlsScreen>(screen, [](ControlsScreen& s) { s.cancel(); }), "rounded");
  // Hidden only after its text and CANCEL button are in place; the screen gets handles to the
  // cover and its text.
  cover.gameObject().setActive(false);
  screen.capture = cover.gameObject().handle();
  screen.captureText = engine::handleTo(&ask);

  root.setActive(false);
  return screen;
}

}  // namespace game
