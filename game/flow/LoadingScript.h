// A loading overlay with one panel per overlay kind (0 normal, 1 finish,
// 2 pause, 3 crash), chosen by the static Loading_Index that keeps its value
// across scene changes for the whole run.
#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace game {

class LoadingScript : public engine::Behaviour {
 public:
  std::vector<engine::Handle<engine::GameObject>> LoadingPanels;
  std::vector<engine::Handle<engine::Image>> slider;
  std::vector<engine::Handle<engine::Text>> ProgressText;

  static inline int Loading_Index = 0;

  void onEnable() override;
  void update() override;
  void onDisable() override;
};

}  // namespace game
