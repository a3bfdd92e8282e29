// Why a locked tile stays shut: a tap on it shakes the tile for a moment and
// shows one line saying what opens it. One per screen with locked tiles; the
// scene builder wires each tile's refused tap to tell(); it owns no tile.
#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace game {

class LockedTileNotice : public engine::Behaviour {
 public:
  static constexpr float kShakeSeconds = 0.4f, kShakeUnits = 14.0f, kShowSeconds = 2.5f;

  engine::Handle<engine::GameObject> notice;  // the line's panel, hidden until a tap
  engine::Handle<engine::Text> noticeText;

  void tell(engine::GameObject& tile, const std::string& why);
  bool shaking() const { return shaken_.get() != nullptr; }

  void update() override;
  void onDisable() override;

 private:
  void settle();

  engine::Handle<engine::RectTransform> shaken_;
  glm::vec2 home_{0.0f};
  float shakeLeft_ = 0.0f, showLeft_ = 0.0f;
};

}  // namespace game
