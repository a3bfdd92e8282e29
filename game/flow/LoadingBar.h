// The time-driven loading bar shared by the splash and the loading overlays:
// the bar fills by a tenth of the game time passed, the text shows the
// nearest whole percent.
#pragma once
#include <string>

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

// fill + dt * 0.1, clamped to 0..1 (10 s of game time from empty to full).
float advanceFill(float fill, float scaledDeltaTime);
// "37%": nearest whole percent, halves to the even neighbour.
std::string percentText(float fill);
// One frame of the bar rule on a bar and (optional) text.
void stepLoadingBar(engine::Image* bar, engine::Text* text, float scaledDeltaTime);

}  // namespace game
