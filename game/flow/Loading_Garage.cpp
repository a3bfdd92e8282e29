/*
 * Steps the garage's bar while it is shown and puts the fill back to 0.22 on both enable and
 * disable, leaving 7.8 s of game time to full.
 */
#include "game/flow/Loading_Garage.h"

#include "engine/core/Time.h"
#include "game/flow/LoadingBar.h"

namespace game {

void Loading_Garage::onEnable() {
  if (auto* s = slider.get()) s->fillAmount = 0.22f;
}

void Loading_Garage::update() { stepLoadingBar(slider.get(), ProgressText.get(), time().deltaTime); }

void Loading_Garage::onDisable() {
  if (auto* t = ProgressText.get()) t->text.clear();
  if (auto* s = slider.get()) s->fillAmount = 0.22f;
}

}  // namespace game
