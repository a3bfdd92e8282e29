// A gate that closes for 5 s each time the car leaves a zone tagged "Enabler".
// Nothing reads its flags: it has no visible effect. One per level scene.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

class StuntEnabler : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> stunt;  // set in the scene, not used
  bool isEnable = false;
  bool isDisable = false;

  static StuntEnabler* instance() { return instance_.get(); }

  void Enabler() {
    if (!isEnable) return;
    isEnable = false;
    invoke("WaitMethod", 5.0, [this] { WaitMethod(); });
  }
  void Disabler() {}
  void WaitMethod() { isEnable = isDisable = true; }

  void start() override {
    instance_ = engine::handleTo(this);
    isEnable = true;
  }
  void onDestroy() override {
    if (instance_.get() == this) instance_.reset();
  }

 private:
  static inline engine::Handle<StuntEnabler> instance_;
};

}  // namespace game
