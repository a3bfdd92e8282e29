// Plays a level with nobody at the keys, as a player would: once the intro
// releases the controls it drives the level's route with fingers on the
// on-screen pedals and steering (PilotFingers), presses "NOS" when the
// route wants nitro and the button is there (which also answers the tutorial's
// nitro hint), taps "Claim" on the claim panel once nothing covers it (an ad)
// and stops at the result.
// The level scene adds it when the runtime carries a RaceAutopilot service.
#pragma once
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "game/race/PilotFingers.h"

namespace game {

namespace track {
class TrackPilot;
}
struct CarModel;

// Switch for the level scenes: present and on, they drive themselves.
struct RaceAutopilot {
  bool on = true;
};

class LevelAutopilot : public engine::Behaviour {
 public:
  double claimDelay = 0.6;  // seconds on the claim panel before "Claim", as a player reads it
  bool stopped() const { return stopped_; }

  void update() override;
  void onDisable() override;

 private:
  void takeWheel();
  void stop();
  engine::Handle<track::TrackPilot> pilot_;  // says what the fingers press; drives nothing itself
  PilotFingers fingers_;
  std::shared_ptr<const CarModel> model_;  // the car's own settings, read once a run
  double claimSeen_ = -1.0;
  double nosHeldSince_ = -1.0;
  int nosFinger_ = -1;  // the router finger holding "NOS", or -1
  bool stopped_ = false;
  bool revived_ = false;  // crashed; the route is picked up again once the car is back
};

}  // namespace game
