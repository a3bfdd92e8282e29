#include "game/race/RoadRecovery.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UiRouter.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/CarController.h"
#include "game/race/GamePlayController.h"
#include "game/race/LevelTrack.h"
#include "game/race/playercontroller.h"
#include "game/state/ControlBindings.h"
#include "game/state/Refs.h"
#include "game/ui/UiKit.h"

namespace game {

namespace {
engine::GameObject* playerCar(engine::Runtime& rt) { return rt.findWithTag("Player"); }
}  // namespace

void RoadRecovery::start() {
  engine::Runtime& rt = runtime();
  floor_ = floorY;
  if (std::isnan(floor_)) {
    float lowest = std::numeric_limits<float>::infinity();
    GamePlayController* gp = GamePlayController::instance();
    engine::GameObject* lvl = gp ? refs::at(gp->levels, gp->levelIndex()) : nullptr;
    if (LevelTrack* lt = lvl ? lvl->getComponent<LevelTrack>() : nullptr)
      for (const auto& s : lt->built.centreLine) lowest = std::min(lowest, s.position.y);
    if (std::isinf(lowest))
      if (engine::GameObject* sp = rt.find("SpawnPoint")) lowest = sp->transform().position().y;
    floor_ = (std::isinf(lowest) ? 0.0f : lowest) - floorMargin;
    // A sky track's fall volume is a crash zone of the game's own: the floor lies under it, so a
    // fall into it still fails (and offers the revive) as it always has.
    if (engine::GameObject* fall = rt.findIncludingInactive("FallZone"))
      floor_ = std::min(floor_, fall->transform().position().y - 5.0f - floorMargin);
  }
  // Over everything, the ads' screens included: the fade is the picture itself going dark.
  engine::GameObject& c = ui::canvas(rt, "RecoveryFade", 1000);
  engine::Image& img = ui::fillImage(c, "RecoveryShade", {0, 0, 0, 0});
  img.raycastTarget = false;
  shadeCanvas_ = c.handle();
  shade_ = engine::handleTo(&img);
  c.setActive(false);
}

void RoadRecovery::onDisable() {
  if (fade_ == Fade::Out) putBack();
  fade_ = Fade::None;
  setShade(0.0f);
}

void RoadRecovery::setShade(float alpha) {
  if (engine::Image* s = shade_.get()) s->color.a = alpha;
  if (engine::GameObject* c = shadeCanvas_.get())
    if (c->activeSelf() != (alpha > 0.0f)) c->setActive(alpha > 0.0f);
}

// Driving now: the pedal is on screen and time runs, the race neither won nor lost.
bool RoadRecovery::driving() const {
  if (time().timeScale <= 0.0f) return false;
  if (GamePlayController* gp = GamePlayController::instance())
    if (gp->isWin || gp->crashed()) return false;
  engine::GameObject* pedal = runtime().find("accelarator");
  return pedal && pedal->activeInHierarchy();
}

void RoadRecovery::begin(Reason why) {
  last_ = why;
  fade_ = Fade::Out;
  fadeT_ = 0.0f;
  roofFor_ = stuckFor_ = 0.0f;
}

void RoadRecovery::putBack() {
  static const char* const why[] = {"", "the reset key", "on its roof", "below the floor", "stuck"};
  if (engine::GameObject* car = playerCar(runtime())) {
    const glm::vec3 p = car->transform().position();
    engine::logInfo("recovery: the car is put back on the road (", why[int(last_)], ", from ", p.x, ", ", p.y, ", ",
                    p.z, ")");
  }
  if (auto* pc = playercontroller::instance()) pc->Revive();
  ++recoveries_;
  if (engine::GameObject* car = playerCar(runtime())) stuckAnchor_ = car->transform().position();
}

void RoadRecovery::update() {
  engine::Runtime& rt = runtime();
  const float realDt = time().unscaledDeltaTime;
  if (fade_ == Fade::Out) {
    fadeT_ += realDt;
    setShade(std::min(1.0f, fadeT_ / fadeOutSeconds));
    if (fadeT_ >= fadeOutSeconds) {
      putBack();
      fade_ = Fade::In;
      fadeT_ = 0.0f;
    }
    return;
  }
  if (fade_ == Fade::In) {
    fadeT_ += realDt;
    setShade(std::max(0.0f, 1.0f - fadeT_ / fadeInSeconds));
    if (fadeT_ >= fadeInSeconds) fade_ = Fade::None;
    return;
  }

  engine::GameObject* car = playerCar(rt);
  auto* cc = car ? car->getComponent<engine::CarController>() : nullptr;
  if (!cc) return;
  const glm::vec3 at = car->transform().position();
  if (!driving()) {
    roofFor_ = stuckFor_ = 0.0f;
    stuckAnchor_ = at;
    return;
  }
  // Past the world's floor there is nothing to come back from: the run ends as in a crash zone.
  if (at.y < worldFloor()) {
    if (!crashed_)
      if (auto* pc = playercontroller::instance()) pc->crash();
    crashed_ = true;
    return;
  }
  crashed_ = false;

  auto* in = rt.service<engine::Input>();
  if (in && controls::pressed(*in, controls::settings(rt), controls::kReset)) {
    // Only where a finger could drive: the key is refused as the pedal would be.
    auto* router = engine::UiRouter::of(rt);
    engine::GameObject* pedal = rt.find("accelarator");
    if (!router || (pedal && router->unreachable(*pedal).empty())) return begin(Reason::Key);
  }
  if (at.y < floor_) return begin(Reason::Floor);

  const float dt = time().deltaTime;
  const bool still = std::fabs(cc->speedKmh()) < 8.0f;
  roofFor_ = car->transform().up().y < 0.3f && still ? roofFor_ + dt : 0.0f;
  if (roofFor_ >= roofSeconds) return begin(Reason::Roof);

  if (cc->accelInput() >= 0.5f) {
    if (glm::distance(at, stuckAnchor_) > stuckMetres) {
      stuckAnchor_ = at;
      stuckFor_ = 0.0f;
    } else {
      stuckFor_ += dt;
    }
  } else {
    stuckAnchor_ = at;
    stuckFor_ = 0.0f;
  }
  if (stuckFor_ >= stuckSeconds) begin(Reason::Stuck);
}

}  // namespace game
