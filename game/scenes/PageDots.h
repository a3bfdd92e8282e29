// A look-only page indicator under a paged scroll strip: lights the dot of the
// page the strip's content shows. Made by the level selection builder; it
// reads the content's position and never moves it or touches game state.
#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace game {

class PageDots : public engine::Behaviour {
 public:
  engine::Handle<engine::RectTransform> content;
  std::vector<engine::Handle<engine::Image>> dots;
  float pageWidth = 1180.0f;
  glm::vec4 onColor{1, 1, 1, 1};
  glm::vec4 offColor{1, 1, 1, 0.25f};

  void update() override;
};

}  // namespace game
