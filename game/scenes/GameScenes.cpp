#include "engine/core/Runtime.h"
#include "game/flow/SceneNames.h"
#include "game/scenes/SceneBuilders.h"

namespace game {

void registerGameScenes(engine::Runtime& rt) {
  for (std::string_view name : scenes::kBuildList) {
    engine::SceneBuilder builder;
    if (name == scenes::Splash)
      builder = buildSplashScene;
    else
      builder = [name](engine::Runtime& r) { buildPlaceholderScene(r, name); };
    rt.scenes().add(std::string(name), std::move(builder));
  }
}

}  // namespace game
