// Pieces of bench_window: the game's window size, the clocks and /proc readings the rows
// use, a press of an active button, and the two measures that run the game in a process of
// its own (the start to the first frame, the peak memory of a menu and of a level).
#pragma once
#include "engine/core/Runtime.h"

namespace benchwindow {

inline constexpr int kWidth = 1280, kHeight = 720;

double wallNow();
long statusKb(const char* field);
bool pressIfActive(engine::Runtime& rt, const char* name);

void startup(const char* binary);
int memoryChild(const char* scene, double seconds);
void memory(const char* self);
// The driven car's effects at the default preset, as driven, off and all on (EffectsRows.cpp).
void effects();

}  // namespace benchwindow
