// The single loading bar of the main menu's garage: starts at 22% each time
// it is shown and runs on game time.
#pragma once
#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace game {

class Loading_Garage : public engine::Behaviour {
 public:
  engine::Handle<engine::Image> slider;
  engine::Handle<engine::Text> ProgressText;

  void onEnable() override;
  void update() override;
  void onDisable() override;
};

}  // namespace game
