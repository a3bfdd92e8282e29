/*
 * Hides the icons first, then shows them only if the ad manager's time check passes; dead handles
 * are skipped.
 */
#include "game/services/MarketingIconScript.h"

#include "game/ads/AdManager.h"

namespace game {

void MarketingIconScript::start() {
  for (auto& icon : marketingICONS)
    if (auto* o = icon.get()) o->setActive(false);
  if (!Tessiro::AdManager::Instance()->ShowAdsForTimeCheck()) return;
  for (auto& icon : marketingICONS)
    if (auto* o = icon.get()) o->setActive(true);
}

}  // namespace game
