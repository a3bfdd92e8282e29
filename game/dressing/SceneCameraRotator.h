// The level intro: holds the driving camera and the driving controls back for
// `timer` whole seconds while its own camera circles the start, fades its
// sprite out and in, then releases both (and shows the first driving hint in
// the tutorial) and removes its own object. One per level scene.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

class SceneCameraRotator : public engine::Behaviour {
 public:
  float timer = 3.0f;
  engine::Handle<engine::GameObject> _sprite;      // has a SpriteRenderer
  engine::Handle<engine::GameObject> vroc_camera;  // the driving camera
  engine::Handle<engine::GameObject> canvas;       // "VrocCanvas", found at start
  bool isFade = true;
  engine::Handle<engine::Text> countdownText;  // shows the seconds left
  float orbitDegreesPerSecond = 30.0f;         // the intro camera's circle round the start

  void start() override;
  void update() override;
  engine::Task FadeTo(float aValue, float aTime);

 private:
  engine::Task countdown();
  engine::Task fadeInLoop();
  engine::Task fadeOutLoop();
  void setDrivingCamera(bool on);
  glm::vec3 pivot_{0.0f};
  float radius_ = 12.0f, height_ = 5.0f, angle_ = 0.0f;
};

}  // namespace game
