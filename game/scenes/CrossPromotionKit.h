// Builds the "more games" corner of a menu: a heading and up to three
// cross-promotion buttons from the services settings, with the behaviours that
// show them from the release date on and open their links.
#pragma once
#include "engine/core/GameObject.h"

namespace game::scenes {

// Under `parent`, anchored at its bottom-right corner. The first two buttons'
// pictures are the cycling badges "PromoGame1Icon" and "PromoGame2Icon".
engine::GameObject& crossPromotion(engine::GameObject& parent);

}  // namespace game::scenes
