// The on-screen nitro button "NOS": while held the car gets its nitro top
// speed and a high torque, the flame shows and the chase camera pulls back.
// In the level modes a gauge drains while held and an empty gauge hides the
// button until the next pickup refills it. On the button object; owns nothing.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/BoostInput.h"

namespace game {

class Booster : public engine::Behaviour {
 public:
  engine::Handle<engine::BoostInput> racer;
  engine::Handle<engine::GameObject> playerCar;
  engine::Handle<engine::Image> fillNos;
  engine::Handle<engine::GameObject> fillBg;
  bool IsFillAmount = false;
  bool is_Accelarator = false;
  bool iscameraMove = false;
  float cameraPos2 = 0.0f;
  engine::Handle<engine::GameObject> nosPartical;

  static Booster* instance() { return instance_.get(); }
  static inline float cameraPos1 = 0.0f;

  void switchMethodeDown();  // touch down
  void switchMethodeUp();    // touch up
  bool held() const { return held_; }
  // The scene-start step; the level hides the button before its first frame, which would keep
  // start from running (and the flame burning) until the first press.
  void setUp();
  // The chase camera's pull-back and return, one per-frame step.
  void stepCamera();

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  bool freeMode() const;
  bool setUp_ = false;
  static inline engine::Handle<Booster> instance_;
  bool held_ = false;
};

}  // namespace game
