/*
 * Registers a builder for each name in the build list; nothing is built here, since each builder
 * only runs when it is called with a runtime. Names without a branch of their own get the
 * placeholder scene, so no entry is left with an empty builder.
 */
#include <memory>

#include "engine/core/Runtime.h"
#include "game/flow/SceneNames.h"
#include "game/scenes/Managers.h"
#include "game/scenes/SceneBuilders.h"

namespace game {

void registerGameScenes(engine::Runtime& rt) {
  // The lambdas below copy only the view, so the characters behind each name must outlive the
  // registered builders.
  for (std::string_view name : scenes::kBuildList) {
    engine::SceneBuilder builder;
    if (name == scenes::Splash)
      builder = buildSplashScene;
    else if (name == scenes::Main)
      builder = buildMainScene;
    else if (name == scenes::ModeSelection)
      builder = buildModeSelectionScene;
    else if (name == scenes::LevelSelction || name == scenes::LevelSelctionImpossibe)
      builder = [name](engine::Runtime& r) { buildLevelSelectionScene(r, name); };
    else if (name == scenes::LevelsScene || name == scenes::ImpossibleStunts)
      builder = [name](engine::Runtime& r) { buildLevelScene(r, name); };
    else if (name == scenes::FreeMode)
      builder = buildFreeModeScene;
    else if (name == scenes::VehicalSelection)
      builder = buildVehicalSelectionScene;
    else
      builder = [name](engine::Runtime& r) { buildPlaceholderScene(r, name); };
    // The splash brings its own managers; a run that starts anywhere else gets them first.
    if (name != scenes::Splash)
      builder = [build = std::move(builder)](engine::Runtime& r) {
        // Runs at build time, before the scene's own builder, which was moved into the capture
        // before this wrapper replaced it.
        ensureManagers(r);
        build(r);
      };
    rt.scenes().add(std::string(name), std::move(builder));
  }
}

}  // namespace game
