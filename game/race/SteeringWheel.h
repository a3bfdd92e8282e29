// The on-screen steering wheel of the "Steering" scheme: a slider from full
// left to full right that springs back to the middle once no finger touches
// the screen. Shown only while the vehicle settings ask for the wheel (the
// left and right buttons make way for it). On the driving canvas; owns nothing.
#pragma once
#include <cmath>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleSettings.h"
#include "game/race/LevelPlayerDriver.h"

namespace game {

class SteeringWheel : public engine::Behaviour {
 public:
  engine::Handle<engine::Slider> wheel;  // -1 .. 1
  engine::Handle<engine::GameObject> leftButton, rightButton;
  float returnPerSecond = 4.0f;  // how fast it springs back, in full turns of the slider

  void update() override {
    engine::Slider* s = wheel.get();
    if (!s) return;
    const bool on = engine::VehicleSettings::of(runtime()).steeringWheel;
    if (s->gameObject().activeSelf() != on) s->gameObject().setActive(on);
    for (auto* b : {leftButton.get(), rightButton.get()})
      if (b && b->activeSelf() == on) b->setActive(!on);
    auto* in = runtime().service<engine::Input>();
    // A finger (or a steering key) holding the wheel itself keeps it where it is.
    if (on && !s->pressed && (!in || in->touchCount() == 0)) {
      const float v = s->value(), step = returnPerSecond * time().unscaledDeltaTime;
      s->setValue(std::fabs(v) <= step ? 0.0f : v - std::copysign(step, v), false);
    }
    if (auto* car = runtime().findWithTag("Player"))
      if (auto* d = car->getComponent<LevelPlayerDriver>()) d->wheelValue = on ? s->value() : 0.0f;
  }
};

}  // namespace game
