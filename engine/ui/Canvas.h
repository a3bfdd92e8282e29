// Root of a UI tree: a reference resolution the window scales to its own
// shape, and a sort order between canvases. Drawing and input routing live in
// the renderer and the UI input router, not here.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Canvas : public Component {
 public:
  static constexpr float kReferenceWidth = 1280.0f;
  static constexpr float kReferenceHeight = 720.0f;
  glm::vec2 referenceSize{kReferenceWidth, kReferenceHeight};
  int sortOrder = 0;
};

}  // namespace engine
