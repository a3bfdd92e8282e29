// Makes every sound the game plays, in code, at start-up: short UI and race
// effects, the engine loop and the two music loops, all mono 16-bit 44.1 kHz.
// Called once by the app to fill the AudioClips service; it does not play
// anything and keeps no state of its own.
#pragma once
#include "engine/audio/AudioClips.h"

namespace engine {

// Adds "click", "finish", "tick", "star", "nitro", "engine", "menuMusic" and
// "levelMusic". The last three loop seamlessly; the others fade in and out.
void synthesizeGameClips(AudioClips& clips);

}  // namespace engine
