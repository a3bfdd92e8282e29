// Root of a UI tree: a reference resolution the window scales to its own
// shape, and a sort order between canvases. Drawing and input routing live in
// the renderer and the UI input router, not here.
//
// Scaling keeps the 1280x720 reference rectangle whole and never stretches it:
// the scale is min(width / 1280, height / 720), and the spare length on the
// other axis widens (or heightens) the canvas, so edge-anchored widgets follow
// the window's edges and centred ones stay centred.
#pragma once
#include <glm/glm.hpp>

#include "engine/world/RenderWorld.h"

namespace engine {

class Canvas : public RenderComponent {
 public:
  Canvas() : RenderComponent(RenderKind::Canvas) {}
  static constexpr float kReferenceWidth = 1280.0f;
  static constexpr float kReferenceHeight = 720.0f;
  glm::vec2 referenceSize{kReferenceWidth, kReferenceHeight};
  int sortOrder = 0;
  // The canvas in its own units for the current window; the painter and the
  // router keep it up to date (the reference size until a window exists).
  glm::vec2 layoutSize{kReferenceWidth, kReferenceHeight};

  // Canvas units per pixel scale for a screen, and the canvas size it gives.
  static float scaleFor(glm::vec2 screenPixels, glm::vec2 reference);
  void fitTo(glm::vec2 screenPixels);
};

}  // namespace engine
