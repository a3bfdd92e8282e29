// The best run of the level raced beside the player: "GhostCar", a translucent
// copy of the best run's car that follows its ghost track by the run's game
// time. It is looks only (no body, no collider), so it touches no trigger and
// nothing hits it; its materials are blended, drawn after the opaque pass.
// GhostRace, on the level's controller, makes it when the run starts (while the
// "Ghost" setting is on), and writes the gap to the best on the result panel.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"
#include "game/replay/ReplayFile.h"
#include "game/replay/ReplayRecorder.h"

namespace game::replay {

// Where the ghost is `seconds` into its run: between the two samples around it, held at the ends.
GhostSample ghostPose(const std::vector<GhostSample>& track, double seconds);
// "−1.24 s" (faster than the best, with a minus sign) or "+0.50 s".
std::string gapText(float seconds);

class GhostRace : public engine::Behaviour {
 public:
  static constexpr float kAlpha = 0.35f;
  std::vector<GhostSample> track;
  float bestTime = 0.0f;
  int car = 0;
  double startTime = 0.0;  // game time the run began at (its scene was built)

  engine::GameObject* ghost() const { return ghost_.get(); }

  void start() override;
  void lateUpdate() override;

 private:
  void build();
  engine::Handle<engine::GameObject> ghost_;
  engine::Handle<engine::Text> gap_;
  bool gapShown_ = false;
};

// "0:42.31": a best time as the level selection shows it.
std::string clockText(float seconds);
// The pause panel's switch for the ghost: "GHOST ON" / "GHOST OFF", stored as "GhostOff".
void addGhostSwitch(engine::GameObject& panel);

// The ghost for a level run, when its best replay is there and trustworthy: added to `controller`.
void addGhost(engine::Runtime& rt, const RunInfo& info, engine::GameObject& controller);

}  // namespace game::replay
