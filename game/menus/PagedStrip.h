// Makes a sideways scroll strip of pages come to rest on a page: when the finger
// lifts, a swipe of more than a fifth of a page goes on to the next page that
// way, a shorter one falls back; a wheel turn goes a page. Put on the strip by
// the level selection builder; it moves only the strip's content.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/ui/RectTransform.h"

namespace game {

class PagedStrip : public engine::Behaviour {
 public:
  engine::Handle<engine::RectTransform> content;
  float pageWidth = 1180.0f;
  int pages = 3;
  float swipeShare = 0.2f;  // of a page: a swipe this long turns it

  int page() const { return page_; }
  void showPage(int page);  // at once
  void start() override;
  void update() override;

 private:
  int page_ = 0;
  bool wasDown_ = false;
  float startX_ = 0.0f, lastX_ = 0.0f;
};

}  // namespace game
