// Keeps the driving camera's view of the car clear: after the chase camera has
// placed itself, a ball of rays from the car to the camera pulls it in front of
// any solid thing between them, and round a loop the camera rides inside the
// loop, at its centre, looking out at the car; on a corkscrew it rolls with the road. Put on the driving camera object
// after its ChaseCamera by the level scene; it never moves the car.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "game/track/Track.h"

namespace engine {
class ChaseCamera;
}

namespace game {

class ChaseClearance : public engine::Behaviour {
 public:
  engine::Handle<engine::ChaseCamera> chase;  // the camera's own, set by the scene
  std::vector<track::LoopSection> loops;      // the running level's
  std::vector<track::CorkscrewSection> corkscrews;
  float roadWidth = 12.0f;
  float probeRadius = 0.35f;      // the ball the camera keeps clear round its line to the car
  float closest = 1.2f;           // never nearer the car than this
  float recoverPerSecond = 8.0f;  // how fast a pulled-in camera goes back out

  float loopWeight() const { return loopWeight_; }  // 0 chasing, 1 riding a loop
  void lateUpdate() override;

 private:
  const track::LoopSection* loopAround(const glm::vec3& car) const;
  float pulled_ = 1e9f;
  float loopWeight_ = 0.0f;
  glm::vec3 loopEye_{0.0f};
  float rollWeight_ = 0.0f;
  glm::vec3 rollEye_{0.0f}, rollUp_{0, 1, 0};
};

}  // namespace game
