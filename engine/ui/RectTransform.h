// The layout rectangle of a UI object, anchored in its parent's rectangle the
// usual way (anchors 0..1, pivot, anchored position, size delta), in canvas
// reference units with y up. A component beside the object's Transform; the
// transform hierarchy is the layout hierarchy.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // bottom-left corner and size
  bool contains(glm::vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  glm::vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

class RectTransform : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0.0f};
  glm::vec2 sizeDelta{100.0f, 100.0f};

  // The rectangle inside a parent rectangle (before the object's own scale).
  Rect rectIn(const Rect& parent) const;
  // In canvas units, following RectTransform parents up to the Canvas.
  Rect canvasRect() const;

  // Common set-ups for scene builders.
  RectTransform& at(glm::vec2 anchor, glm::vec2 pos, glm::vec2 size);
  RectTransform& stretch(glm::vec2 insetMin = {0, 0}, glm::vec2 insetMax = {0, 0});
};

}  // namespace engine
