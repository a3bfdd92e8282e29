// The main menu's free-coin panel: four offer cards with their watch-ad
// buttons and progress, and the popup that announces paid coins. Built by
// the "Main" scene builder; the offers' behaviours do the work.
#pragma once

namespace engine {
class GameObject;
}

namespace game {
class MainMenuController;
// Builds the panel (hidden) and its popup on the canvas and hands the panel to the controller.
void buildOffersPanel(engine::GameObject& canvasObj, MainMenuController& ctl);
}  // namespace game
