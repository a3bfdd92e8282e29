/*
 * Works out the current page from the strip's offset on each update and restyles the dots to
 * match.
 */
#include "game/scenes/PageDots.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace game {

void PageDots::update() {
  const engine::RectTransform* rt = content.get();
  if (!rt || dots.empty() || pageWidth <= 0) return;
  // The content slides left as pages advance.
  int page = int(std::lround(-rt->anchoredPosition.x / pageWidth));
  for (std::size_t i = 0; i < dots.size(); ++i)
    if (engine::Image* d = dots[i].get()) {
      // A page outside the list matches no dot: x = 1180 gives -1, and all turn offColor.
      const bool on = int(i) == page;
      d->color = on ? onColor : offColor;
      if (auto* r = d->gameObject().getComponent<engine::RectTransform>()) r->sizeDelta.x = on ? 40.0f : 14.0f;
    }
}

}  // namespace game
