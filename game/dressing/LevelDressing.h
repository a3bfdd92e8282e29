// Puts the dressing behaviour on a prop the level builder made for a dressing item
// (and on every boost pad): spinners turn, screens and pads scroll, signs flicker,
// airships run and badges cycle. The level and free-drive scenes pass it as the
// builder's attachDressing hook; the props themselves are the builder's.
#pragma once
#include "game/track/Track.h"

namespace game {

void attachDressing(engine::GameObject& prop, const track::DressingDef& d);

// A neon tube's stutter: lit most of the cycle, two quick drops near its end. x runs 0..1.
float neonFlicker(float x);

}  // namespace game
