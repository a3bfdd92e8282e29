// Part of a corkscrew piece: holds a car that drives onto it on the road, as
// arcade corkscrews do. The road rolls about its own centre line, so past a
// quarter turn nothing but this keeps a car on it: while the car is on the
// piece and moving on, gravity pulls it towards the road rather than the world's
// floor, and its body rolls with the road. Added by the level builder to each
// corkscrew; it moves only the body of the object tagged "Player".
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "game/track/Track.h"

namespace engine {
class GameObject;
}

namespace game::track {

class CorkscrewAssist : public engine::Behaviour {
 public:
  CorkscrewSection section;
  float minKmh = 25.0f;  // slower than this and the road lets the car drop

  bool holding() const { return active_; }
  void fixedUpdate() override;

 private:
  engine::Handle<engine::GameObject> car_;
  bool active_ = false;
  bool riding_ = false;
  float ride_ = 0.6f;  // how high the car's centre rode over the road as it came on
};

}  // namespace game::track
