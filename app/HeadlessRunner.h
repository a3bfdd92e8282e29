// The headless runtime: the same loop as the window on a fixed clock, with no
// renderer, optional scripted play and a state dump at exit.
#pragma once
#include "app/GameApp.h"

namespace app {

// Exit codes of a headless run, worst first when several apply.
enum HeadlessExit : int {
  kExitOk = 0,
  kExitScriptFailed = 1,  // a script check did not hold
  kExitBadInput = 2,      // bad arguments or data, or the --dump-state file could not be written
  kExitNotSaved = 4,      // the run played, but some of its changes did not reach the save
};

int runHeadless(const AppOptions& options);

}  // namespace app
