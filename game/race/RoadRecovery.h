// The way back to the road: the reset keys (Backspace and the gamepad's Back unless rebound) and
// an automatic put-back when the car lies on its roof or side, has dropped
// below the level's floor, or is stuck (the throttle held with no progress for
// 3 s). The car goes back to the last checkpoint (or the spawn) facing the
// route, as the revive puts it, behind a short fade and with no ad. A car that
// falls past the world's floor ends the run as a crash zone does. It acts only
// while the driving controls are there to drive with (not in the intro, a
// panel, a pause, a finish or a fail). This is the net; keeping cars on their
// wheels is the car's job. One per level and free-drive scene.
#pragma once
#include <limits>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

namespace game {

class RoadRecovery : public engine::Behaviour {
 public:
  enum class Reason { None, Key, Roof, Floor, Stuck };

  // Below this height the car has left everything drivable; NaN: the lowest
  // point of the level's centre line less floorMargin (or the spawn's), and under
  // a sky track's fall volume ("FallZone", a crash zone) when there is one.
  float floorY = std::numeric_limits<float>::quiet_NaN();
  float floorMargin = 6.0f;
  float worldFloorDepth = 60.0f;  // the world's floor lies this far under the level's
  float roofSeconds = 2.0f;       // on its roof or side, nearly still, this long
  float stuckSeconds = 3.0f;      // throttle held and less than stuckMetres covered
  float stuckMetres = 2.0f;
  float fadeOutSeconds = 0.2f, fadeInSeconds = 0.3f;  // real time

  int recoveries() const { return recoveries_; }
  Reason lastReason() const { return last_; }
  bool fading() const { return fade_ != Fade::None; }
  float levelFloor() const { return floor_; }
  float worldFloor() const { return floor_ - worldFloorDepth; }

  void start() override;
  void update() override;
  void onDisable() override;

 private:
  enum class Fade { None, Out, In };
  bool driving() const;
  void begin(Reason why);
  void putBack();
  void setShade(float alpha);

  float floor_ = 0.0f;
  float roofFor_ = 0.0f, stuckFor_ = 0.0f;
  glm::vec3 stuckAnchor_{0.0f};
  Fade fade_ = Fade::None;
  float fadeT_ = 0.0f;
  int recoveries_ = 0;
  Reason last_ = Reason::None;
  bool crashed_ = false;
  engine::Handle<engine::GameObject> shadeCanvas_;
  engine::Handle<engine::Image> shade_;
};

}  // namespace game
