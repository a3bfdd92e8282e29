/*
 * Holds one build function for the process and runs it on request; with none registered,
 * makeManagers returns false and builds nothing.
 */
#include "game/state/ManagersBuilder.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace game {
namespace {
std::function<void(engine::Runtime&)>& builder() {
  static std::function<void(engine::Runtime&)> b;
  return b;
}
// A reset drops the builder, so it must be registered again.
const engine::StaticReset kReset([] { builder() = nullptr; });
}  // namespace

void setManagersBuilder(std::function<void(engine::Runtime&)> build) { builder() = std::move(build); }

bool makeManagers(engine::Runtime& rt) {
  if (!builder()) return false;
  engine::logInfo("no scene holds the cross-scene managers yet; making them now");
  builder()(rt);
  return true;
}

}  // namespace game
