/*
 * Flattens canvas hierarchies into UiNode visits. drawOrderCanvases picks and sorts the root
 * canvases; walkCanvas visits one root with its full layout rectangle, then walk recurses depth
 * first, passing down layout rectangle, accumulated transform and clip. Nothing is kept between
 * calls, and a visitor returning false prunes that subtree.
 */
#include "engine/ui/UiTree.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "engine/world/RenderWorld.h"

namespace engine {
namespace {

struct Space {
  glm::vec2 offset{0.0f}, scale{1.0f};
  glm::vec2 map(glm::vec2 p) const { return offset + scale * p; }
};

bool hasCanvasAncestor(const GameObject& o) {
  for (Transform* t = o.transform().parent(); t; t = t->parent())
    if (t->gameObject().getComponent<Canvas>()) return true;
  return false;
}

// parentRect is unscaled layout space; only parent carries scale, so passing scaled rectangles
// down would apply it twice. Nested canvases still report the root canvas.
void walk(GameObject& obj, Canvas& canvas, const Rect& parentRect, const Space& parent, const UiNode& parentNode,
          const std::function<bool(const UiNode&)>& visit) {
  auto* rt = obj.getComponent<RectTransform>();
  Rect local = rt ? rt->rectIn(parentRect) : parentRect;
  glm::vec2 pivot = rt ? rt->pivot : glm::vec2(0.5f);
  glm::vec2 p{local.x + local.w * pivot.x, local.y + local.h * pivot.y};
  glm::vec2 s{obj.transform().localScale.x, obj.transform().localScale.y};
  // Scales about the pivot, which stays put: under an unscaled parent, pivot x 100 and scale 0.5
  // give offset 50, so x 60 maps to 80.
  Space space{parent.map(p - s * p), parent.scale * s};
  glm::vec2 a = space.map({local.x, local.y}), b = space.map({local.x + local.w, local.y + local.h});

  UiNode node;
  node.object = &obj;
  node.canvas = &canvas;
  // A negative scale swaps the corners, hence min and abs.
  node.rect = {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
  node.clip = parentNode.clip;
  node.clipped = parentNode.clipped;
  node.scale = space.scale;
  if (!visit(node)) return;

  UiNode forChildren = node;
  if (obj.getComponent<ScrollStrip>()) {
    // The strip's own node keeps the outer clip; only its descendants get the narrowed one.
    forChildren.clip = node.clipped ? intersect(node.clip, node.rect) : node.rect;
    forChildren.clipped = true;
  }
  for (Transform* ch : obj.transform().children()) {
    GameObject& c = ch->gameObject();
    if (c.activeSelf() && !c.destroyed()) walk(c, canvas, local, space, forChildren, visit);
  }
}

}  // namespace

Rect intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // Disjoint rectangles give zero size, never negative.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

std::vector<Canvas*> drawOrderCanvases(const RenderWorld& world) {
  std::vector<Canvas*> out;
  for (RenderComponent* c : world.list(RenderKind::Canvas)) {
    auto* canvas = static_cast<Canvas*>(c);
    if (!hasCanvasAncestor(canvas->gameObject())) out.push_back(canvas);
  }
  std::sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    // std::sort is not stable, so creation order settles equal sortOrder values.
    return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->creationOrder() < b->creationOrder();
  });
  return out;
}

void walkCanvas(Canvas& canvas, const std::function<bool(const UiNode&)>& visit) {
  GameObject& root = canvas.gameObject();
  // Ancestors are checked once here; below, activeSelf is enough because the walk descends only
  // through active objects.
  if (!root.activeInHierarchy()) return;
  Rect full{0, 0, canvas.layoutSize.x, canvas.layoutSize.y};
  UiNode none;
  // The canvas object itself fills the canvas, whatever its RectTransform says.
  UiNode node;
  node.object = &root;
  node.canvas = &canvas;
  node.rect = full;
  if (!visit(node)) return;
  for (Transform* ch : root.transform().children()) {
    GameObject& c = ch->gameObject();
    if (c.activeSelf() && !c.destroyed()) walk(c, canvas, full, Space{}, none, visit);
  }
}

}  // namespace engine
