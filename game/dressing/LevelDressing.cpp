/*
 * Gives a prop its moving part by matching the item's kind string against a fixed set, with the
 * item's speed, acceleration or period copied in where that behaviour uses them. An unknown kind
 * adds nothing.
 */
#include "game/dressing/LevelDressing.h"

#include "engine/core/GameObject.h"
#include "game/dressing/LightBehaviorAuto.h"
#include "game/dressing/Rotator.h"
#include "game/dressing/Runner.h"
#include "game/dressing/ScrollTexture.h"
#include "game/dressing/SpriteChanger.h"

namespace game {

// With a period of 10 s, x = 0.8 comes 8 s into the cycle and gives 0.15.
float neonFlicker(float x) {
  if (x > 0.78f && x < 0.81f) return 0.15f;
  if (x > 0.86f && x < 0.9f) return 0.35f;
  if (x > 0.93f && x < 0.95f) return 0.1f;
  return 1.0f;
}

void attachDressing(engine::GameObject& prop, const track::DressingDef& d) {
  if (d.kind == "spinner") {
    auto& r = prop.addComponent<Rotator>();
    r.direction = {0, 0, 1};  // about the axis that faces the road
    r.speed = d.speed;
  } else if (d.kind == "scroller") {
    prop.addComponent<ScrollTexture>().m_YValue = -d.speed;
  } else if (d.kind == "flicker") {
    auto& f = prop.addComponent<LightBehaviorAuto>();
    f.LightCurve = neonFlicker;
    f.GraphScaleX = d.period;
    f.GraphScaleY = 1.0f;
  } else if (d.kind == "runner") {
    auto& r = prop.addComponent<Runner>();
    r.speed = d.speed;
    r.acceleration = d.acceleration;
  } else if (d.kind == "badges") {
    // SpriteChanger skips any list shorter than seven.
    prop.addComponent<SpriteChanger>().sprites = {"star", "trophy", "coin", "car", "gift", "nitro", "lightning"};
  }
}

}  // namespace game
