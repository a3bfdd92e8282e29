// The headless runtime: the same loop as the window on a fixed clock, with no
// renderer, optional scripted play and a state dump at exit.
#pragma once
#include "app/GameApp.h"

namespace app {
// Returns the process exit code: 0 on success, 1 when a script check failed,
// 2 for bad arguments or data, or a script step that could not be done.
int runHeadless(const AppOptions& options);
}  // namespace app
