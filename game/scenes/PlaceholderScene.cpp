/*
 * Fills a scene with a card that shows the scene's name, a short notice and, outside the main
 * menu, a button back to it.
 */
#include <string>

#include "game/flow/SceneNames.h"
#include "game/scenes/SceneBuilders.h"
#include "game/ui/UiKit.h"

namespace game {

void buildPlaceholderScene(engine::Runtime& rt, std::string_view sceneName) {
  using namespace ui;
  auto& c = canvas(rt, "PlaceholderCanvas");
  fillImage(c, "Background", {0.1f, 0.13f, 0.22f, 1}, "gradient");
  deco(c, "Glow", Center, {0, 40}, {1100, 560}, {0.3f, 0.45f, 1.0f, 0.16f}, "glow");
  deco(c, "Card", Center, {0, 10}, {820, 420}, Colors::panel, "rounded");
  // The card's top edge is at 10 + 210 = 220, so the badge centred there sits half above it.
  deco(c, "CardBadge", Center, {0, 220}, {96, 96}, Colors::accent, "circle");
  deco(c, "CardBadgeIcon", Center, {0, 220}, {52, 52}, Colors::white, "gear").preserveAspect = true;
  auto& name = text(c, "SceneName", std::string(sceneName), Center, {0, 100}, {740, 90}, 60, Colors::accent);
  name.bold = true;
  name.bestFit = true;
  name.minFontSize = 28;
  deco(c, "Rule", Center, {0, 46}, {220, 4}, Colors::accent, "pill");
  text(c, "ComingSoon", "This screen is still being built.", Center, {0, -4}, {740, 50}, 28, Colors::dim);
  // On the main menu itself the button would only load the same scene again.
  if (sceneName != scenes::Main)
    button(c, "BackToMain", "BACK TO MENU", Center, {0, -110}, {360, 84}, Colors::blue,
           [](engine::Button& b) { b.runtime().loadScene(scenes::Main); });
}

}  // namespace game
