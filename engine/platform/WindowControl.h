// The window as the game's settings see it: its mode and resolution, changed at once. The
// window runner hands the real window over as this service; headless runs and tests have none,
// or a fake. Remembering the choice is the runner's (MachineSettings), not this.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/platform/MachineSettings.h"

namespace engine {

class WindowControl {
 public:
  virtual ~WindowControl() = default;
  virtual WindowMode mode() const = 0;
  // False (and the mode unchanged) when the display refuses it.
  virtual bool setMode(WindowMode mode) = 0;
  // What the current mode offers, smallest first: windowed, 16:9 sizes that fit the display's
  // usable area; fullscreen, the display's own modes; borderless, the display's size only.
  virtual std::vector<glm::ivec2> resolutions() const = 0;
  // The window's size (windowed), the display's mode (fullscreen) or the display's size (borderless).
  virtual glm::ivec2 resolution() const = 0;
  virtual bool setResolution(glm::ivec2 size) = 0;
};

}  // namespace engine
