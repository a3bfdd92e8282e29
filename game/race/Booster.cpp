/*
 * Turns a press of the nitro button into a boost and the release into its end. switchMethodeDown
 * puts the nitro tuning on the car and switchMethodeUp the normal one back, while update drains
 * the gauge in the level modes and ends the boost itself when it runs empty. Both go through
 * setUp, which fetches the car, the flame and the two camera distances once. iscameraMove is the
 * link to stepCamera: it picks the direction in which the chase camera moves.
 */
#include "game/race/Booster.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "engine/vehicle/CarCameraSettings.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/ChaseCamera.h"
#include "game/flow/SceneNames.h"
#include "game/garage/CarModel.h"
#include "game/race/GamePlayController.h"
#include "game/race/playercontroller.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/state/Refs.h"

namespace game {

namespace {
engine::StaticReset resetCamera([] { Booster::cameraPos1 = 0.0f; });
// From a fillAmount of 1 the gauge lasts 1 / 0.17, about 5.9 s of holding.
constexpr float kDrainPerSecond = 0.17f;
// Not scaled by the frame time: at 60 frames a second the camera goes out by 6.6 units a second
// and comes back by 4.2.
constexpr float kCameraOut = 0.11f, kCameraIn = 0.07f;  // per frame

engine::CarController* carOf(const engine::Handle<engine::GameObject>& car) {
  auto* o = car.get();
  return o ? o->getComponent<engine::CarController>() : nullptr;
}
}  // namespace

void Booster::awake() { instance_ = engine::handleTo(this); }

bool Booster::freeMode() const { return playercontroller::activeScene == scenes::FreeMode; }

void Booster::start() { setUp(); }

// The level hides the button before its first frame, so a press can come before start: set up then.
void Booster::setUp() {
  if (setUp_) return;
  setUp_ = true;
  if (auto* car = runtime().findWithTag("Player")) playerCar = car->handle();
  // freeMode compares this name, so it has to be filled before the first press or update relies on
  // it.
  if (playercontroller::activeScene.empty()) playercontroller::activeScene = runtime().activeSceneName();
  is_Accelarator = true;
  iscameraMove = false;
  if (auto* n = runtime().findIncludingInactive("NosPartical")) {
    nosPartical = n->handle();
    n->setActive(false);
  }
  // The distance used without a car or without its camera settings; the boost then pulls the
  // camera from 6 back to 11.
  float d = 6.0f;
  if (auto* car = playerCar.get())
    if (auto* cs = car->getComponent<engine::CarCameraSettings>()) d = cs->chaseDistance;
  cameraPos1 = d;
  cameraPos2 = d + 5.0f;
}

void Booster::switchMethodeDown() {
  setUp();
  held_ = true;
  if (auto* r = racer.get()) r->press();
  if (auto* a = gameObject().getComponent<engine::AudioSource>()) a->play();
  refs::show(nosPartical);
  Prefs p = prefs(runtime());
  // The tutorial waits at step 7 for this press: its hint goes, time runs again and step 8 is left
  // for the "Claim" button to pick up.
  if (p.get(keys::TutStates) == 7) {
    if (auto* gp = GamePlayController::instance()) refs::showAt(gp->tutStates, 1, false);
    runtime().time().timeScale = 1.0f;
    p.set(keys::TutStates, 8);
  }
  if (auto* cc = carOf(playerCar)) {
    const CarModel m = drivenCarModel(runtime());
    if (is_Accelarator) {
      is_Accelarator = false;
      iscameraMove = true;
    }
    m.applyNitro(*cc);
  }
  if (!freeMode()) refs::show(fillBg);
  IsFillAmount = true;
}

void Booster::switchMethodeUp() {
  setUp();
  held_ = false;
  if (auto* a = gameObject().getComponent<engine::AudioSource>()) a->stop();
  if (auto* r = racer.get()) r->release();
  refs::hide(nosPartical);
  IsFillAmount = false;
  if (auto* cc = carOf(playerCar)) drivenCarModel(runtime()).apply(*cc);
  is_Accelarator = true;
  iscameraMove = false;
}

void Booster::update() {
  if (!freeMode() && IsFillAmount)
    if (auto* img = fillNos.get()) {
      img->fillAmount -= time().deltaTime * kDrainPerSecond;
      if (img->fillAmount <= 0.0f) {
        // The boost is undone before the object is switched off, as an inactive button gets no
        // further update to do it.
        switchMethodeUp();
        refs::hide(fillBg);
        refs::hide(nosPartical);
        iscameraMove = false;
        IsFillAmount = false;
        // The button's own press flag must drop too, or its next release would end a later boost.
        if (auto* b = gameObject().getComponent<engine::Button>()) b->pressed = false;
        gameObject().setActive(false);
      }
    }
  stepCamera();
}

void Booster::stepCamera() {
  if (auto* cam = runtime().findObjectOfType<engine::ChaseCamera>()) {
    // The test comes before the step, so the camera may pass a limit by one step: with limits 6
    // and 11 it stops at 11.11 at most, and above 5.93 on the way back.
    if (iscameraMove && cam->distance <= cameraPos2)
      cam->distance += kCameraOut;
    else if (!iscameraMove && cam->distance > cameraPos1)
      cam->distance -= kCameraIn;
  }
}

void Booster::onDestroy() {
  // Another Booster may have taken the static handle by now; only its current owner clears it.
  if (instance_.get() == this) instance_.reset();
}

}  // namespace game
