// A boost pad on the road: the player car driving over it is pushed on along
// the pad's forward by `pushKmh`. Put on the pad's trigger by the level scene's
// build hook; the pad's look (and its running arrows) is the builder's.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/physics/Collider.h"

namespace game {

class BoostPad : public engine::Behaviour {
 public:
  float pushKmh = 20.0f;
  int pushes = 0;  // how often it pushed the player car

  void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
