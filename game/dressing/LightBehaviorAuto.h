// Makes its object's light flicker along a curve that repeats every
// GraphScaleX seconds of game time. Set up by the scene builders.
#pragma once
#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/DirectionalLight.h"

namespace game {

class LightBehaviorAuto : public engine::Behaviour {
 public:
  std::function<float(float)> LightCurve = [](float) { return 1.0f; };
  float GraphScaleX = 1.0f;
  float GraphScaleY = 1.0f;
  float startTime = 0.0f;
  engine::DirectionalLight* lightSource = nullptr;  // the own light

  void onEnable() override { startTime = float(time().time); }
  void start() override { lightSource = gameObject().getComponent<engine::DirectionalLight>(); }
  void update() override {
    const float now = float(time().time);
    const float e = now - startTime;
    if (e > GraphScaleX) startTime = now;
    if (lightSource && GraphScaleX > 0.0f && GraphScaleY != 0.0f)
      lightSource->intensity = LightCurve(e / GraphScaleX) / GraphScaleY;
  }
};

}  // namespace game
