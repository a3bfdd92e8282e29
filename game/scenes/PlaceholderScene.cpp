#include <string>

#include "game/flow/SceneNames.h"
#include "game/scenes/SceneBuilders.h"
#include "game/scenes/UiKit.h"

namespace game {

void buildPlaceholderScene(engine::Runtime& rt, std::string_view sceneName) {
  using namespace ui;
  auto& c = canvas(rt, "PlaceholderCanvas");
  fillImage(c, "Background", {0.08f, 0.09f, 0.13f, 1}, "gradient");
  text(c, "SceneName", std::string(sceneName), Center, {0, 80}, {1000, 90}, 64, Colors::accent).bold = true;
  text(c, "ComingSoon", "This screen is still being built.", Center, {0, 0}, {1000, 50}, 30);
  if (sceneName != scenes::Main)
    button(c, "BackToMain", "BACK TO MENU", Center, {0, -110}, {360, 84}, Colors::blue,
           [](engine::Button& b) { b.runtime().loadScene(scenes::Main); });
}

}  // namespace game
