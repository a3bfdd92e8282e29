// The player car's trigger handler in the level scenes (and free mode): turns
// the car's meetings with the level's trigger volumes into game events
// (pickups, checkpoints, the finish, crashes, speed zones) and keeps the last
// checkpoint for a revive. Put on the car by the car template; it owns nothing.
#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace engine {
class CarController;
}

namespace game {

class playercontroller : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> Boost;          // the object named "NOS"
  engine::Handle<engine::GameObject> checkPosition;  // "SpawnPoint", then the last checkpoint
  bool isgameover = true;
  engine::Handle<engine::GameObject> coinsMover;  // the coin flying away
  engine::Handle<engine::GameObject> coinPos;     // "CoinsMover"

  static playercontroller* instance() { return instance_.get(); }
  static inline std::string activeScene;

  void Revive();
  void GameoverMether();
  // What meeting a "gameover" volume does: the crash overlay, then the fail panel.
  void crash();

  void start() override;
  void update() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;
  void onDestroy() override;

 private:
  engine::CarController* carController() const;
  static inline engine::Handle<playercontroller> instance_;
  bool accelSeen_ = false;
};

}  // namespace game
