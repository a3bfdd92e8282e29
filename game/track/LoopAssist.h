// Part of a loop piece: holds a car that drives into the loop fast enough on
// the loop's line, as arcade loops do. The cars' springs cannot carry the
// several g at the bottom of a loop this tight, so without it the body drags
// round the surface and falls off at the top. Added by the level builder to
// each loop; it moves only the body of the object tagged "Player", only inside the loop.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "game/track/Track.h"

namespace engine {
class GameObject;
}

namespace game::track {

class LoopAssist : public engine::Behaviour {
 public:
  LoopSection loop;
  float width = 10.0f;
  float minEntryKmh = 45.0f;  // slower than this at the entry and the loop lets the car fall back

  bool holding() const { return active_; }
  void fixedUpdate() override;

 private:
  engine::Handle<engine::GameObject> car_;
  bool active_ = false;
  float t_ = 0.0f;  // how far round, 0..1
};

}  // namespace game::track
