#include "game/race/PilotFingers.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UiRouter.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/CarControls.h"

namespace game {

namespace {
// The control a finger could use now, or null (gone, hidden, covered, greyed out).
engine::GameObject* reachable(engine::Runtime& rt, engine::UiRouter& router, const char* name) {
  engine::GameObject* o = rt.find(name);
  return o && router.unreachable(*o).empty() ? o : nullptr;
}
}  // namespace

bool PilotFingers::holding() const {
  return std::any_of(fingers_.begin(), fingers_.end(), [](int f) { return f >= 0; });
}

void PilotFingers::release(engine::UiRouter& router, Finger f) {
  if (fingers_[f] < 0) return;
  router.touchUp(fingers_[f]);
  router.flush();
  fingers_[f] = -1;
  if (f == Steer) side_ = 0, onWheel_ = false;
}

void PilotFingers::lift(engine::Runtime& rt) {
  auto* router = engine::UiRouter::of(rt);
  for (int f = 0; f < kFingers; ++f)
    if (router)
      release(*router, Finger(f));
    else
      fingers_[f] = -1;
  side_ = 0;
  onWheel_ = false;
  pedalDebt_ = brakeDebt_ = steerDebt_ = 0.0f;
}

// A pedal asked for a share of its travel is down that share of the frames: the debt carries
// what the last frames gave too much or too little.
void PilotFingers::pedal(engine::Runtime& rt, engine::UiRouter& router, Finger f, float want, float& debt) {
  engine::GameObject* control = reachable(rt, router, f == Pedal ? "accelarator" : "brake");
  if (!control) {
    release(router, f);
    debt = 0.0f;
    return;
  }
  debt += std::clamp(want, 0.0f, 1.0f);
  const bool down = debt >= 0.5f;
  if (down) debt -= 1.0f;
  if (!down) return release(router, f);
  if (fingers_[f] < 0) fingers_[f] = router.press(*control);
}

void PilotFingers::steer(engine::Runtime& rt, engine::UiRouter& router, int side) {
  // The buttons, or the wheel of the "Steering" scheme where they were.
  engine::GameObject* button = side == 0 ? nullptr : reachable(rt, router, side < 0 ? "left" : "right");
  engine::GameObject* wheel = button ? nullptr : reachable(rt, router, "SteeringWheel");
  if (onWheel_ && !wheel) release(router, Steer);
  if (!onWheel_ && fingers_[Steer] >= 0 && (side != side_ || !button)) release(router, Steer);
  if (wheel) {
    // The wheel follows the finger and stops at its ends: the finger stays on it and slides.
    const glm::vec2 centre = *router.centreOf(*wheel);
    if (fingers_[Steer] < 0) {
      fingers_[Steer] = router.press(*wheel);
      if (fingers_[Steer] < 0) return;
      onWheel_ = true;
      side_ = 0;
    }
    if (side != side_) {
      router.touchMove(fingers_[Steer], centre + glm::vec2(float(side) * router.screen().x * 0.5f, 0.0f));
      router.flush();
      side_ = side;
    }
    return;
  }
  if (button && fingers_[Steer] < 0) {
    fingers_[Steer] = router.press(*button);
    if (fingers_[Steer] >= 0) side_ = side;
  }
}

void PilotFingers::drive(engine::Runtime& rt, const engine::CarController& car, const engine::CarControls& want) {
  auto* router = engine::UiRouter::of(rt);
  if (!router) return;
  pedal(rt, *router, Pedal, want.throttle, pedalDebt_);
  pedal(rt, *router, Brake, want.brake, brakeDebt_);
  // The car turns its wheels toward full lock or back to the middle at a set rate. Asked
  // directly they would reach `ideal` next step: of the three (left, none, right), the one
  // nearest it plus what the last steps fell short or over, so a slight bend is not driven straight.
  const float s = car.steering(), asked = std::clamp(want.steer, -1.0f, 1.0f);
  const float step = engine::CarController::kSteerRate * rt.time().fixedDeltaTime;
  auto next = [&](float target) { return s + std::clamp(target - s, -step, step); };
  const float aim = next(asked) + steerDebt_;
  int side = 0;
  for (int t : {-1, 1})
    if (std::fabs(next(float(t)) - aim) < std::fabs(next(float(side)) - aim) - 1e-5f) side = t;
  steerDebt_ = std::clamp(aim - next(float(side)), -step, step);
  steer(rt, *router, side);
}

}  // namespace game
