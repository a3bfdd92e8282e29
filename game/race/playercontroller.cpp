#include "game/race/playercontroller.h"

#include <glm/glm.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/ChaseCamera.h"
#include "game/ads/AdManager.h"
#include "game/flow/LoadingScript.h"
#include "game/flow/SceneNames.h"
#include "game/race/Booster.h"
#include "game/race/GamePlayController.h"
#include "game/race/GiftReceiver.h"
#include "game/race/StuntEnabler.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/state/Refs.h"

namespace game {

namespace {
engine::StaticReset resetScene([] { playercontroller::activeScene.clear(); });
}

engine::CarController* playercontroller::carController() const {
  return gameObject().getComponent<engine::CarController>();
}

void playercontroller::start() {
  instance_ = engine::handleTo(this);
  activeScene = runtime().activeSceneName();
  // The intro may already have hidden the driving controls that hold the button.
  if (auto* b = runtime().findIncludingInactive("NOS")) Boost = b->handle();
  if (auto* cc = carController()) cc->setEnabled(true);
  if (auto* sp = runtime().find("SpawnPoint")) checkPosition = sp->handle();
  // With sound off the engine falls silent. Our car's engine-off also stops it driving,
  // so a silenced game mutes the engine's voice instead of switching the engine off.
  if (prefs(runtime()).get(keys::Sound) == 0.0f)
    if (auto* a = gameObject().getComponent<engine::AudioSource>()) a->setMute(true);
  if (auto* b = Booster::instance()) b->setUp();
  if (activeScene != scenes::FreeMode) refs::hide(Boost);
  if (auto* gp = GamePlayController::instance()) gp->run.coinCollector = 0;
  if (auto* cm = runtime().find("CoinsMover")) coinPos = cm->handle();
}

void playercontroller::update() {
  // An empty gauge hides the nitro button, whose own frames then stop: the camera's way back goes on here.
  if (auto* b = Booster::instance(); b && !b->iscameraMove && !b->gameObject().activeInHierarchy()) b->stepCamera();
  // The tutorial's first-acceleration step: hint 0 goes on the first frame the pedal is down.
  if (!accelSeen_)
    if (auto* cc = carController(); cc && cc->accelInput() >= 0.1f) {
      accelSeen_ = true;
      Prefs p = prefs(runtime());
      if (p.get(keys::TutStates) == 6)
        if (auto* gp = GamePlayController::instance()) {
          refs::showAt(gp->tutStates, 0, false);
          p.set(keys::TutStates, 7);
          runtime().time().timeScale = 1.0f;
        }
    }

  engine::GameObject* coin = coinsMover.get();
  engine::GameObject* target = coinPos.get();
  if (!coin) return;
  if (target) {
    glm::vec3 from = coin->transform().position(), to = target->transform().position();
    glm::vec3 d = to - from;
    float len = glm::length(d);
    coin->transform().setPosition(len <= 0.5f ? to : from + d / len * 0.5f);
  }
  // A removal per frame, as the coin flies: each takes whichever coin flies at that moment.
  invoke("CoinDestroy", 0.1, [this] {
    if (auto* c = coinsMover.get()) runtime().destroy(*c);
    coinsMover.reset();
  });
}

void playercontroller::onTriggerEnter(engine::Collider& other) {
  engine::GameObject& o = other.gameObject();
  GamePlayController* gp = GamePlayController::instance();
  Prefs p = prefs(runtime());
  auto* ads = Tessiro::AdManager::Instance();

  if (o.compareTag("NOS")) {
    o.setActive(false);
    refs::show(Boost);
    if (auto* b = Booster::instance())
      if (auto* img = b->fillNos.get()) img->fillAmount = 1.0f;
    if (p.get(keys::TutStates) == 7 && gp) {
      refs::showAt(gp->tutStates, 1);
      runtime().time().timeScale = 0.3f;
    }
  }
  if (o.compareTag("Gift")) {
    // Gift boxes pay through the free-drive map's controller; the level scenes hold none.
    runtime().time().timeScale = 0.3f;
    // One payment per entry (two entries within the wait pay twice). The controller is looked up
    // when the call runs, so a payment due after free mode unloaded pays nothing.
    invoke("GiftReward", 0.2, [] {
      if (GiftReceiver* g = giftReceiver()) g->GiftReward();
    });
  }
  if (o.compareTag("Coins")) {
    // The flying coin is only a picture now: it must not be picked up a second time.
    for (auto* c : o.getComponents<engine::Collider>()) c->setEnabled(false);
    coinsMover = o.handle();
    if (gp) {
      ++gp->run.coinCollector;
      if (auto* t = gp->levelCoins.get()) t->text = std::to_string(gp->run.coinCollector);
    }
  }
  if (o.compareTag("checkpoint")) {
    checkPosition = o.handle();
    o.setActive(false);
  }
  if (o.compareTag("Finish") && gp) {
    if (auto* cam = gp->FinishCamera.get()) {
      cam->setActive(true);
      if (auto* pos = runtime().findWithTag("FinishCameraPos")) {
        cam->transform().setPosition(pos->transform().position());
        cam->transform().setRotation(pos->transform().rotation());
      }
    }
    if (auto* cc = carController()) cc->engineOff();
    gp->isWin = true;
    LoadingScript::Loading_Index = 1;
    gp->isLevelPaused = 0;
    ads->RequestInterstitial();
    if (ads->ShowAdsForTimeCheck()) ads->HideBanner();
    invoke("FinishDelay", 0.5, [this] {
      if (auto* cc = carController()) cc->setEnabled(false);
      if (auto* g = GamePlayController::instance()) {
        refs::show(g->loading);
        g->Complete();
      }
    });
  }
  if (o.name() == "TriggerEnter")
    if (auto* cc = carController()) {
      cc->maxSpeedKmh = 600.0f;
      cc->engineTorque = 2500.0f;
    }
  if (o.name() == "TriggerExit") {
    if (auto* cc = carController()) {
      cc->maxSpeedKmh = 40.0f;
      cc->engineTorque = 3000.0f;
    }
    o.setActive(false);
  }
  if (o.compareTag("gameover") && gp) crash();
}

void playercontroller::crash() {
  auto* gp = GamePlayController::instance();
  if (!gp || gp->isWin) return;
  auto* ads = Tessiro::AdManager::Instance();
  gp->isLevelPaused = 0;
  ads->RequestInterstitial();
  if (ads->ShowAdsForTimeCheck()) ads->HideBanner();
  LoadingScript::Loading_Index = 3;
  GameoverMether();
}

void playercontroller::GameoverMether() {
  if (!isgameover) return;
  isgameover = false;
  if (auto* gp = GamePlayController::instance()) {
    refs::show(gp->loading);
    gp->Fail();
  }
  invoke("GameoverReset", 1.5, [this] { isgameover = true; });
}

void playercontroller::onTriggerExit(engine::Collider& other) {
  if (other.gameObject().compareTag("Enabler"))
    if (auto* s = StuntEnabler::instance()) s->Enabler();
}

void playercontroller::Revive() {
  engine::GameObject* at = checkPosition.get();
  if (!at) return;
  glm::vec3 pos = at->transform().position();
  glm::quat rot = at->transform().rotation();
  auto* rb = gameObject().getComponent<engine::Rigidbody>();
  if (rb) rb->setKinematic(true);
  if (auto* cc = carController())
    cc->teleport(pos, rot);
  else if (rb)
    rb->teleport(pos, rot);
  else
    gameObject().transform().setPosition(pos);
  if (rb) rb->setKinematic(false);
  if (auto* cam = runtime().findObjectOfType<engine::ChaseCamera>()) cam->snap();
}

void playercontroller::onDestroy() {
  if (instance_.get() == this) instance_.reset();
}

}  // namespace game
