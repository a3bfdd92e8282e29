// A driver that follows a route of points with no person at the keys: it
// steers for a point ahead on the route, plans its speed for the bends and
// for any speed a point asks (a ramp that needs exactly enough to clear the
// gap) and uses the nitro when told. Put on the car; the level hands it the route.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/vehicle/CarDriver.h"

namespace engine {

struct RoutePoint {
  glm::vec3 position{0.0f};
  float speedKmh = 0.0f;  // 0: as fast as the car and the bends allow
};

class Autopilot : public CarDriver {
 public:
  std::vector<RoutePoint> route;
  bool boost = false;  // nitro on the stretches with no speed asked
  // Bends are planned for this share of the sideways grip the car's steering allows
  // (CarController::cornerAccel), so a car that holds the road better takes them faster.
  float cornerShare = 7.0f / 18.0f;
  float brakeDecel = 6.0f;  // m/s^2 it plans to slow down with
  // The car's own top speed and its nitro's, when the game swaps the controller's top speed
  // for the nitro's while the button is held (0: read them off the controller).
  float ownTopKmh = 0.0f, boostTopKmh = 0.0f;
  float reachRadius = 4.0f;
  // Metres right of the route (negative: left) to drive this frame: a driver passing a block that
  // swings across the road sets it.
  float lateralOffset = 0.0f;
  // Nose against a rail or a block, the throttle held and the car not moving: back out for a
  // moment with the wheel the other way, as a player would, then carry on.
  float stallSeconds = 0.8f, backOutSeconds = 0.8f;

  int nextPoint() const { return next_; }
  bool finished() const { return next_ >= int(route.size()); }
  void restart() {
    next_ = 0;
    stalled_ = backingOut_ = 0.0f;
  }

  void drive(CarController& car, CarControls& controls) override;

 private:
  float plannedSpeedKmh(const glm::vec3& pos, float topKmh, float cornerAccel) const;
  glm::vec3 lookAhead(const glm::vec3& pos, float distance) const;
  int next_ = 0;
  float stalled_ = 0.0f, backingOut_ = 0.0f;
  float backOutSteer_ = 0.0f;
};

}  // namespace engine
