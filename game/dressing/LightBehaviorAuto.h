// Makes its object's light flicker along a curve that repeats every
// GraphScaleX seconds of game time. An object with no light of its own but a
// glowing mesh (a neon sign) flickers that glow instead. Set up by the scene builders.
#pragma once
#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"

namespace game {

class LightBehaviorAuto : public engine::Behaviour {
 public:
  std::function<float(float)> LightCurve = [](float) { return 1.0f; };
  float GraphScaleX = 1.0f;
  float GraphScaleY = 1.0f;
  float startTime = 0.0f;
  engine::DirectionalLight* lightSource = nullptr;  // the own light

  void onEnable() override { startTime = float(time().time); }
  void start() override {
    lightSource = gameObject().getComponent<engine::DirectionalLight>();
    if (!lightSource) glow_ = gameObject().getComponent<engine::MeshRenderer>();
  }
  void update() override {
    const float now = float(time().time);
    const float e = now - startTime;
    if (e > GraphScaleX) startTime = now;
    if (GraphScaleX <= 0.0f || GraphScaleY == 0.0f) return;
    const float v = LightCurve(e / GraphScaleX) / GraphScaleY;
    if (lightSource)
      lightSource->intensity = v;
    else if (glow_ && !glow_->materials.empty())
      glow_->materials[0].emission = v;
  }

 private:
  engine::MeshRenderer* glow_ = nullptr;  // the own renderer; lives and dies with this object
};

}  // namespace game
