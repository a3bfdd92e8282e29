// Controller of the "ModeSelection" scene: the totals, the tutorial's mode
// hint, the two level modes (a 4 s real-time loading overlay, then the mode's
// level selection) and free drive (at once, by build position). The scene
// builder creates the objects and sets the fields.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

class modeselection : public engine::Behaviour {
 public:
  std::vector<engine::Handle<engine::Text>> upperlayerText;  // coins, score, stars
  engine::Handle<engine::GameObject> loading;
  engine::Handle<engine::Image> loadingfill;
  engine::Handle<engine::GameObject> Tutstates;  // the mode-selection hint

  void SceneLoad(const std::string& sceneName);
  void FreeMode();
  void back();

  void start() override;
  void update() override;

 private:
  engine::Task loadAfterWait(std::string sceneName);
  bool leaving_ = false;
};

}  // namespace game
