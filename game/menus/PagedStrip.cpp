/*
 * Brings a sideways strip to rest on whole pages: update() measures how far the content moved
 * since it last rested, and showPage() clamps the page number and places the content.
 */
#include "game/menus/PagedStrip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/ui/UiRouter.h"

namespace game {

void PagedStrip::showPage(int page) {
  page_ = std::clamp(page, 0, std::max(0, pages - 1));
  if (auto* c = content.get()) c->anchoredPosition.x = -pageWidth * float(page_);
  // Moves the resting point along with the content, so update() does not take this jump for a
  // wheel turn.
  lastX_ = -pageWidth * float(page_);
}

void PagedStrip::start() {
  if (auto* c = content.get()) showPage(int(std::lround(-c->anchoredPosition.x / pageWidth)));
}

void PagedStrip::update() {
  engine::RectTransform* c = content.get();
  if (!c || pageWidth <= 0) return;
  const auto* router = engine::UiRouter::of(runtime());
  const bool down = router && router->anyFingerOnUi();
  const float x = c->anchoredPosition.x;
  if (down) {
    if (!wasDown_) startX_ = lastX_;  // where the strip rested when the finger came down
  } else {
    const float moved = wasDown_ ? x - startX_ : x - lastX_;  // a swipe, or a wheel turn since last frame
    // With a page of 1180 and a share of 0.2, a swipe must pass 236 units; a negative move goes to
    // the next page.
    if (std::fabs(moved) > pageWidth * swipeShare || (!wasDown_ && std::fabs(moved) > 0.5f))
      showPage(page_ + (moved < 0 ? 1 : -1));
    else if (std::fabs(x + pageWidth * float(page_)) > 0.5f)
      showPage(page_);
  }
  wasDown_ = down;
  if (!down) lastX_ = c->anchoredPosition.x;
}

}  // namespace game
