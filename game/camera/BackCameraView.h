// The rear-view switch: keeps the camera on its own object enabled exactly
// while `isCamera` is set. Nothing in the game sets the flag yet; a scene or
// a control may. It does not create or place the camera.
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
