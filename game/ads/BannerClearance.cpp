#include "game/ads/BannerClearance.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/sdk/ads/AdScreens.h"
#include "engine/sdk/ads/AdSdks.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Tessiro {

void BannerClearance::fit() {
  auto* r = gameObject().getComponent<engine::RectTransform>();
  engine::Transform* parent = gameObject().transform().parent();
  auto* canvas = parent ? parent->gameObject().getComponent<engine::Canvas>() : nullptr;
  if (!r || !canvas) return;
  auto* sdks = runtime().service<engine::ads::AdSdks>();
  const float share = sdks && sdks->screens() ? sdks->screens()->topBandShare() : 0.0f;
  if (share == band_ && canvas->layoutSize == layout_) return;
  band_ = share;
  layout_ = canvas->layoutSize;
  // The layout is drawn as if on a screen that much wider, then scaled down into the room under the
  // strip: nothing changes place relative to anything else, and every edge still meets the screen's edge.
  const float k = 1.0f - share;
  r->anchorMin = {0, 0};
  r->anchorMax = {1, 1};
  r->pivot = {0.5f, 0};
  r->anchoredPosition = {0, 0};
  r->sizeDelta = {k > 0 ? layout_.x * (1.0f / k - 1.0f) : 0.0f, 0};
  transform().localScale = glm::vec3(k > 0 ? k : 1.0f, k > 0 ? k : 1.0f, 1.0f);
}

}  // namespace Tessiro
