/*
 * Resolves anchored rectangles to canvas units, climbing the transform parents until a Canvas or
 * an object with no usable parent ends the walk; nothing is cached, so each call follows the
 * current hierarchy.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

Rect RectTransform::rectIn(const Rect& p) const {
  float ax0 = p.x + p.w * anchorMin.x, ay0 = p.y + p.h * anchorMin.y;
  float ax1 = p.x + p.w * anchorMax.x, ay1 = p.y + p.h * anchorMax.y;
  float w = (ax1 - ax0) + sizeDelta.x;
  float h = (ay1 - ay0) + sizeDelta.y;
  // The anchored position places the pivot relative to the anchors' reference point.
  float refX = ax0 + (ax1 - ax0) * pivot.x;
  float refY = ay0 + (ay1 - ay0) * pivot.y;
  float px = refX + anchoredPosition.x;
  float py = refY + anchoredPosition.y;
  return {px - w * pivot.x, py - h * pivot.y, w, h};
}

Rect RectTransform::canvasRect() const {
  Transform* parent = transform().parent();
  Rect parentRect;
  if (auto* canvas = gameObject().getComponent<Canvas>()) {
    // A Canvas on the object itself ends the climb, and its own anchors are ignored.
    return {0, 0, canvas->layoutSize.x, canvas->layoutSize.y};
  }
  if (parent) {
    if (auto* prt = parent->gameObject().getComponent<RectTransform>())
      parentRect = prt->canvasRect();
    else
      parentRect = {0, 0, Canvas::kReferenceWidth, Canvas::kReferenceHeight};
  } else {
    // No parent, or one without a RectTransform, means the 1280x720 reference rectangle.
    parentRect = {0, 0, Canvas::kReferenceWidth, Canvas::kReferenceHeight};
  }
  return rectIn(parentRect);
}

RectTransform& RectTransform::at(glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
  anchorMin = anchorMax = anchor;
  pivot = {0.5f, 0.5f};
  anchoredPosition = pos;
  sizeDelta = size;
  return *this;
}

RectTransform& RectTransform::stretch(glm::vec2 insetMin, glm::vec2 insetMax) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  sizeDelta = -(insetMin + insetMax);
  // Insets 10 and 30 in a width of 100 give sizeDelta -40 and position -10: width 60, centre 40,
  // edges at 10 and 70.
  anchoredPosition = (insetMin - insetMax) * 0.5f;
  return *this;
}

}  // namespace engine
