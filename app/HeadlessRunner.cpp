#include "app/HeadlessRunner.h"

#include <iostream>
#include <optional>

#include "app/Script.h"
#include "app/StateDump.h"
#include "engine/core/Log.h"
#include "engine/store/PrefStore.h"
#include "game/state/GameSettings.h"

namespace app {

int runHeadless(const AppOptions& options) {
  std::optional<Script> script;
  if (!Script::loadOption(options.script, script, {float(options.width), float(options.height)})) return kExitBadInput;
  std::unique_ptr<GameApp> app;
  try {
    app = std::make_unique<GameApp>(options);
  } catch (const std::exception& e) {  // bad settings file or start scene
    std::cerr << "stuntline: " << e.what() << "\n";
    return kExitBadInput;
  }
  if (!app->start()) {
    std::cerr << "stuntline: unknown start scene \"" << options.startScene << "\"\n";
    return kExitBadInput;
  }
  engine::Runtime& rt = app->runtime();
  // Without --seconds a headless run plays until its script is done, or 10 s.
  double seconds = options.seconds;
  // A script of comments only has no last step: it is done at 0.
  if (seconds < 0) seconds = script ? script->endTime() + 1.0 : 10.0;
  while (rt.time().unscaledTime + 1e-9 < seconds && !rt.quitRequested()) {
    if (script) script->runDue(rt);
    if (script && script->aborted()) break;
    rt.tick();
    if (!rt.sceneRefusal().empty()) break;
  }
  if (!rt.sceneRefusal().empty()) {
    // The scene asked for could not be built: the run did not play what it was asked to.
    app->shutdown();
    return kExitBadInput;
  }
  if (script && !script->aborted()) script->runDue(rt);
  if (script && script->aborted()) {
    // A step that could not be done is bad input: no dump pretends the run went as written.
    std::cerr << "stuntline: " << script->abortReason() << "\n";
    return 2;
  }
  // A run whose last changes did not reach the disk has not succeeded.
  const bool saved = app->shutdown();
  const bool dumped = options.dumpState.empty() || writeStateDump(rt, options.dumpState, options.dumpObjects);
  if (!dumped) std::cerr << "stuntline: the state dump could not be written to \"" << options.dumpState << "\"\n";
  if (!saved) std::cerr << "stuntline: this run's changes were not saved: " << app->store().notSavingReason() << "\n";
  if (script && script->failures() > 0) {
    std::cerr << "stuntline: " << script->failures() << " script step(s) failed\n";
    return kExitScriptFailed;
  }
  if (!dumped) return kExitBadInput;
  return saved ? kExitOk : kExitNotSaved;
}

}  // namespace app
