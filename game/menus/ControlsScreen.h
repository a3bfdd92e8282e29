// The controls screen, opened from the settings panel: each action's two keys
// and its gamepad button, a press on one waits for the new key or button (Esc
// or CANCEL leaves it as it was), a key another action holds moves to this one
// (and the line under the table says so), and RESET puts every default back.
// Every change is stored at once in the machine's settings file. The scene
// builder makes the cells and sets the fields; this owns no widget.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

class ControlsScreen : public engine::Behaviour {
 public:
  static constexpr int kKeySlots = 2;
  // One cell: an action's key slot (0, 1) or its gamepad button (slot -1).
  struct Cell {
    std::string action;
    int slot = 0;
    engine::Handle<engine::Text> label;
  };
  std::vector<Cell> cells;
  engine::Handle<engine::GameObject> capture;  // the "press a key" cover over the table
  engine::Handle<engine::Text> captureText;
  engine::Handle<engine::Text> status;  // what the last change did

  void open();
  // Waits for the key (or, for slot -1, the gamepad button) of the cell.
  void listen(const std::string& action, int slot);
  void cancel();
  void resetToDefaults();
  bool listening() const { return !waitAction_.empty(); }

  // Puts a key place (or a pad button, slot -1) on an action's slot; a holder of it loses it.
  // Returns what was done, as the status line says it.
  std::string bind(const std::string& action, int slot, const std::string& what);

  void update() override;
  void onDisable() override;

 private:
  void refresh();
  void say(const std::string& line);
  void store();

  std::string waitAction_;
  int waitSlot_ = 0;
  std::uint64_t waitFrom_ = 0;  // the frame the wait began: the press that opened it is not the answer
};

}  // namespace game
