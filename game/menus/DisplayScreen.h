// The display screen, opened from the settings panel: the window's mode (windowed,
// borderless, fullscreen), its size or the display's resolution, and the frame cap, each
// stepped with its arrows and applied at once. The window run remembers mode and size in the
// machine's settings file; the cap is stored here. With no window (headless) the first two
// rows show a dash and do nothing. The scene builder makes the widgets; this owns none.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

class DisplayScreen : public engine::Behaviour {
 public:
  engine::Handle<engine::Text> modeText, sizeText, capText;

  // The caps offered; 0 follows the display's refresh.
  static const std::vector<int>& caps();
  // The cap one step up or down from `current` (a cap not on the list goes to its neighbour).
  static int stepCap(double current, int step);

  void open();
  void stepMode(int step);
  void stepSize(int step);
  void stepCap(int step);
  void update() override;

 private:
  void refresh();
};

}  // namespace game
