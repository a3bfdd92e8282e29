// Walks the active part of the UI in drawing order (canvases by sort order,
// then parents before children, siblings in order), with each object's
// rectangle in canvas units and the clip of any scroll strip around it. The
// painter and the input router share it, so what is hit is what is seen.
#pragma once
#include <functional>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class GameObject;
class RenderWorld;

struct UiNode {
  GameObject* object = nullptr;
  Canvas* canvas = nullptr;
  Rect rect;  // canvas units, y up, after the transforms' scale
  Rect clip;  // only meaningful when clipped
  bool clipped = false;
  glm::vec2 scale{1.0f};  // accumulated transform scale
};

// Root canvases of the world (nested ones are part of their parent), in drawing order.
std::vector<Canvas*> drawOrderCanvases(const RenderWorld& world);

// Visits every active object under the canvas; returning false skips the object's children.
void walkCanvas(Canvas& canvas, const std::function<bool(const UiNode&)>& visit);

Rect intersect(const Rect& a, const Rect& b);

}  // namespace engine
