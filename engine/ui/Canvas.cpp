/*
 * Turns a screen size into one uniform scale and the canvas size that follows: 1600x720 gives
 * min(1.25, 1) = 1 and a 1600x720 layout.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

namespace engine {

float Canvas::scaleFor(glm::vec2 screen, glm::vec2 reference) {
  if (screen.x <= 0 || screen.y <= 0) return 1.0f;
  return std::min(screen.x / reference.x, screen.y / reference.y);
}

void Canvas::fitTo(glm::vec2 screen) {
  float s = scaleFor(screen, referenceSize);
  layoutSize = (screen.x > 0 && screen.y > 0) ? screen / s : referenceSize;
}

}  // namespace engine
