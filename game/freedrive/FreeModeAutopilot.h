// Plays free mode with nobody at the keys, as a player would: waits for the
// gift box, presses "girlOk", drives the box's place's route from the spawn
// into the box with fingers on the on-screen pedals and steering
// (PilotFingers), presses "RewardOK" and stops there. The "FreeMode" scene adds
// it when the runtime carries a RaceAutopilot service (--autopilot).
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/vehicle/Autopilot.h"
#include "game/race/PilotFingers.h"

namespace game {

class FreeModeAutopilot : public engine::Behaviour {
 public:
  // Per gift place: the x, z points from the spawn to the place, clear of trees and buildings.
  std::vector<std::vector<glm::vec2>> routes;
  double readDelay = 0.6;  // seconds a panel is read before its button is pressed
  float speedKmh = 60.0f;
  bool stopped() const { return stopped_; }

  void update() override;
  void onDisable() override;

 private:
  void takeWheel();
  engine::Handle<engine::Autopilot> pilot_;  // says what the fingers press; drives nothing itself
  PilotFingers fingers_;
  double panelSeen_ = -1.0;
  bool stopped_ = false;
};

}  // namespace game
