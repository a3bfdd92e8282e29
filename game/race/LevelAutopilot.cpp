#include "game/race/LevelAutopilot.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UiRouter.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/CarController.h"
#include "game/garage/CarModel.h"
#include "game/race/Booster.h"
#include "game/race/GamePlayController.h"
#include "game/race/LevelTrack.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/state/Refs.h"
#include "game/track/TrackPilot.h"

namespace game {

namespace {
constexpr double kTapSeconds = 0.25;

engine::Button* activeButton(engine::Runtime& rt, const char* name) {
  auto* o = rt.find(name);
  auto* b = o ? o->getComponent<engine::Button>() : nullptr;
  return b && b->usable() ? b : nullptr;
}
}  // namespace

void LevelAutopilot::takeWheel() {
  GamePlayController* gp = GamePlayController::instance();
  engine::GameObject* car = gp ? gp->car.get() : nullptr;
  if (!car) return;
  engine::GameObject* lvl = refs::at(gp->levels, gp->levelIndex());
  LevelTrack* lt = lvl ? lvl->getComponent<LevelTrack>() : nullptr;
  if (!lt) {
    engine::logError("autopilot: the running level has no track to follow");
    stopped_ = true;
    return;
  }
  // The player's driver stays at the wheel: the pilot only says what the fingers should hold.
  auto& p = car->addComponent<track::TrackPilot>();
  p.setEnabled(false);
  p.setTrack(lt->built);
  for (const auto& block : lt->sliders) p.watch(block);
  pilot_ = engine::handleTo(&p);
}

void LevelAutopilot::stop() {
  stopped_ = true;
  onDisable();
}

// A scene that goes away mid-run must not leave a finger on the router.
void LevelAutopilot::onDisable() {
  fingers_.lift(runtime());
  if (auto* router = engine::UiRouter::of(runtime()); router && nosFinger_ >= 0) {
    router->touchUp(nosFinger_);
    router->flush();
  }
  nosFinger_ = -1;
}

void LevelAutopilot::update() {
  if (stopped_) return;
  engine::Runtime& rt = runtime();
  GamePlayController* gp = GamePlayController::instance();
  if (!gp) return;
  if (gp->resultShown()) {
    stop();
    engine::logInfo("autopilot: result panel reached (run ", gp->timer, " s, ", gp->run.coins, " coins)");
    return;
  }
  if (gp->claimPanelOpen()) {
    fingers_.lift(rt);
    // As a player: "Claim" is tapped where it is drawn, so an ad over the panel
    // holds the claim back until it closes, and the reading time starts again.
    auto* router = engine::UiRouter::of(rt);
    engine::GameObject* claim = rt.find("Claim");
    if (!claim || !router || !router->unreachable(*claim).empty()) {
      claimSeen_ = -1.0;
      return;
    }
    if (claimSeen_ < 0) claimSeen_ = rt.time().unscaledTime;
    if (rt.time().unscaledTime - claimSeen_ >= claimDelay) router->tap(*claim);
    return;
  }
  // Back on the road after a revive: pick the route up from where the car now stands.
  if (gp->crashed()) {
    revived_ = true;
  } else if (revived_) {
    revived_ = false;
    if (auto* p = pilot_.get(); p && gp->car)
      p->resumeFrom(gp->car->transform().position(), gp->car->transform().forward());
  }
  // The intro holds the controls back; a player cannot drive before they show.
  if (!rt.findWithTag("VrocCanvas")) return fingers_.lift(rt);
  if (!pilot_) takeWheel();
  track::TrackPilot* p = pilot_.get();
  engine::GameObject* car = gp->car.get();
  if (!p) return;

  engine::Button* nos = activeButton(rt, "NOS");
  p->nitroAvailable = nos != nullptr;
  Booster* booster = Booster::instance();
  const bool held = booster && booster->held();
  auto* cc = car ? car->getComponent<engine::CarController>() : nullptr;
  // The tutorial's nitro hint waits for a press of the button.
  const bool hint = gp->tutStates.size() > 1 && gp->tutStates[1] && gp->tutStates[1]->activeInHierarchy();
  // Out of a speed zone the car crawls at its limit: a tap of nitro gives the stored values back, as a player learns.
  bool limited = false;
  if (cc) {
    if (!model_) model_ = std::make_shared<CarModel>(drivenCarModel(runtime()));
    limited = !held && cc->maxSpeedKmh < model_->maxSpeedKmh;
    // Held, the controller's top speed is the nitro's: the pilot still needs to know the car's own.
    p->setTopSpeeds(held ? model_->maxSpeedKmh : cc->maxSpeedKmh, model_->boostMaxSpeedKmh);
    engine::CarControls want;
    p->drive(*cc, want);
    fingers_.drive(rt, *cc, want);
  }
  const bool tapping = held && nosHeldSince_ >= 0 && rt.time().time - nosHeldSince_ < kTapSeconds;
  const bool want = nos && (p->wantsNitro() || hint || limited || tapping) && !gp->isWin;
  // Held by a finger through the router: a panel over the button keeps it from being pressed.
  auto* router = engine::UiRouter::of(rt);
  if (want && !held && nosFinger_ < 0 && router) {
    nosFinger_ = router->press(nos->gameObject());
    if (nosFinger_ >= 0) nosHeldSince_ = rt.time().time;
  } else if (nosFinger_ >= 0 && (!want || gp->isWin) && router) {
    router->touchUp(nosFinger_);
    router->flush();
    nosFinger_ = -1;
    nosHeldSince_ = -1.0;
  }
}

}  // namespace game
