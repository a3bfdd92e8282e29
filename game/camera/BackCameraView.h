// The rear-view switch: keeps the camera on its own object enabled exactly
// while `isCamera` is set. The level keys set the flag while the rear-view
// control is held; RearViewFollow (RearView.h) places the camera.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

namespace game {

class BackCameraView : public engine::Behaviour {
 public:
  bool isCamera = false;

  static BackCameraView* instance() { return instance_.get(); }

  void start() override;
  void update() override;

 private:
  static inline engine::Handle<BackCameraView> instance_;
};

}  // namespace game
