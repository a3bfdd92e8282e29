#include "game/menus/LockedTileNotice.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace game {

void LockedTileNotice::tell(engine::GameObject& tile, const std::string& why) {
  auto* rect = tile.getComponent<engine::RectTransform>();
  // A second tap while it still shakes starts over from where the tile belongs.
  if (rect != shaken_.get()) {
    settle();
    if (rect) home_ = rect->anchoredPosition;
  }
  shaken_ = engine::handleTo(rect);
  shakeLeft_ = kShakeSeconds;
  showLeft_ = kShowSeconds;
  if (auto* t = noticeText.get()) t->text = why;
  if (auto* n = notice.get()) n->setActive(true);
}

void LockedTileNotice::settle() {
  if (auto* r = shaken_.get()) r->anchoredPosition = home_;
  shaken_ = {};
}

void LockedTileNotice::update() {
  // Real time: the menus may run under a slowed tutorial clock, the tile should not.
  const float dt = time().unscaledDeltaTime;
  if (auto* r = shaken_.get()) {
    shakeLeft_ -= dt;
    if (shakeLeft_ <= 0.0f) {
      settle();
    } else {
      const float k = shakeLeft_ / kShakeSeconds;  // dies away
      const float phase = (kShakeSeconds - shakeLeft_) * 2.0f * 3.14159265f * 11.0f;
      r->anchoredPosition = home_ + glm::vec2(kShakeUnits * k * std::sin(phase), 0.0f);
    }
  }
  if (showLeft_ > 0.0f && (showLeft_ -= dt) <= 0.0f)
    if (auto* n = notice.get()) n->setActive(false);
}

void LockedTileNotice::onDisable() { settle(); }

}  // namespace game
