// The game's own sounds, made in code at start-up with the engine's synth
// toolkit: short interface and race effects, the engine loop and the two
// music loops. Called once by the app to fill the AudioClips service; it
// plays nothing and keeps no state.
#pragma once
#include "engine/audio/AudioClips.h"

namespace game {

// Adds "click", "finish", "tick", "star", "nitro", "engine", "squeal", "thump",
// "menuMusic" and "levelMusic". The engine, the squeal and the music loop
// seamlessly; the others fade in and out.
void synthesizeGameClips(engine::AudioClips& clips);

}  // namespace game
