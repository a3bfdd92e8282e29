/*
 * Shows one panel of an overlay while it is enabled: the panel picked by Loading_Index comes up on
 * enable, its bar and text are stepped each frame, and disabling hides and empties them all for
 * the next showing.
 */
#include "game/flow/LoadingScript.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "game/ads/AdManager.h"
#include "game/flow/LoadingBar.h"

namespace game {

namespace {
engine::StaticReset resetIndex([] { LoadingScript::Loading_Index = 0; });

// Null for an index outside the list or an object that is gone, so the three lists may differ in
// length.
template <class T>
T* at(const std::vector<engine::Handle<T>>& v, int i) {
  return (i >= 0 && i < int(v.size())) ? v[std::size_t(i)].get() : nullptr;
}
}  // namespace

void LoadingScript::onEnable() {
  auto* ads = Tessiro::AdManager::Instance();
  ads->HideBanner02();
  if (ads->ShowAdsForTimeCheck()) {
    ads->ShowBrisaBannerRectangle();
    ads->ShowBanner();
  }
  for (auto& p : LoadingPanels)
    if (auto* o = p.get()) o->setActive(false);
  // The panel is chosen only here, while update reads Loading_Index every frame, so the index must
  // be set before the overlay is enabled.
  if (auto* o = at(LoadingPanels, Loading_Index))
    o->setActive(true);
  else
    engine::logWarn("loading overlay \"", gameObject().name(), "\" has no panel ", Loading_Index, " (it has ",
                    LoadingPanels.size(), ")");
}

void LoadingScript::update() {
  stepLoadingBar(at(slider, Loading_Index), at(ProgressText, Loading_Index), time().deltaTime);
}

void LoadingScript::onDisable() {
  for (std::size_t i = 0; i < LoadingPanels.size(); ++i) {
    if (auto* o = LoadingPanels[i].get()) o->setActive(false);
    if (auto* t = at(ProgressText, int(i))) t->text.clear();
    if (auto* s = at(slider, int(i))) s->fillAmount = 0.0f;
  }
  // At shutdown the managers may already be gone.
  if (Loading_Index == 0 && !runtime().shuttingDown()) {
    auto* ads = Tessiro::AdManager::Instance();
    if (ads->ShowAdsForTimeCheck()) {
      ads->HideBanner();
      ads->HideBrisaBannerRectangle();
    }
  }
}

}  // namespace game
