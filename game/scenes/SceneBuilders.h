// One builder per scene of the game, and the registration of all of them in
// build-list order. Scenes not built yet get a placeholder that shows their
// name and a way back to "Main".
#pragma once
#include <string_view>

namespace engine {
class Runtime;
}

namespace game {

void registerGameScenes(engine::Runtime& rt);

void buildSplashScene(engine::Runtime& rt);
void buildPlaceholderScene(engine::Runtime& rt, std::string_view sceneName);
void buildMainScene(engine::Runtime& rt);
void buildModeSelectionScene(engine::Runtime& rt);
// Both level selection scenes; the name chooses the mode's look.
void buildLevelSelectionScene(engine::Runtime& rt, std::string_view sceneName);
void buildVehicalSelectionScene(engine::Runtime& rt);
// Both level scenes; the name chooses the mode.
void buildLevelScene(engine::Runtime& rt, std::string_view sceneName);
void buildFreeModeScene(engine::Runtime& rt);

}  // namespace game
