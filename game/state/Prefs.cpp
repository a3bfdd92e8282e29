#include "game/state/Prefs.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace game {

Prefs prefs() {
  engine::Runtime* rt = engine::Runtime::current();
  if (rt && rt->store()) return Prefs(*rt->store());
  // Only code run outside an app gets here (a stray unit test); nothing is saved.
  static std::unique_ptr<engine::PrefStore> scratch = engine::PrefStore::inMemory();
  engine::logWarn("preference store used with no app running; writes are kept in memory only");
  return Prefs(*scratch);
}

}  // namespace game
