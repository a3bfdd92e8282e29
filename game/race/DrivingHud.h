// The driving HUD of a level: the run timer, the speed in km/h and a small
// map of the track with the car's place on it. The coin count and the nitro
// gauge are the level controller's and the nitro button's own widgets. The
// level scene builder makes the widgets; this only writes them.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace game {

class DrivingHud : public engine::Behaviour {
 public:
  engine::Handle<engine::Text> timerText, speedText;
  engine::Handle<engine::GameObject> map;           // the map's rectangle; dots are made under it at start
  engine::Handle<engine::RectTransform> carMarker;  // moved over the map
  glm::vec2 mapSize{200, 150};
  int mapDots = 60;

  void start() override;
  void update() override;

 private:
  glm::vec2 toMap(const glm::vec3& p) const;
  glm::vec2 min_{0.0f}, max_{1.0f};
  float scale_ = 1.0f;
  bool hasTrack_ = false;
};

// "m:ss.cc", the run timer as the HUD shows it.
std::string formatHudTime(float seconds);

}  // namespace game
