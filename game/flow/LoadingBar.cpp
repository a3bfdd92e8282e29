/*
 * Steps a loading bar for one frame: the clamped new fill is stored on the bar and then read back
 * for the text, so both agree.
 */
#include "game/flow/LoadingBar.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "engine/ui/Widgets.h"

namespace game {

float advanceFill(float fill, float dt) { return std::clamp(fill + dt * 0.1f, 0.0f, 1.0f); }

std::string percentText(float fill) {
  // nearbyint honours the default round-to-nearest-even mode: 0.125 -> 12%.
  long pct = std::lrint(double(fill) * 100.0);
  return std::to_string(pct) + "%";
}

void stepLoadingBar(engine::Image* bar, engine::Text* text, float dt) {
  // Without a bar the text stays as it is.
  if (!bar) return;
  bar->setFill(advanceFill(bar->fillAmount, dt));
  if (text) text->text = percentText(bar->fillAmount);
}

}  // namespace game
