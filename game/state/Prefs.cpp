#include "game/state/Prefs.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace game {

Prefs prefs(engine::Runtime& rt) {
  if (rt.store()) return Prefs(*rt.store());
  // Only a runtime made without a store gets here (a bare unit test); nothing is saved.
  static std::unique_ptr<engine::PrefStore> scratch = engine::PrefStore::inMemory();
  engine::logWarn("preference store used on a runtime with none; writes are kept in memory only");
  return Prefs(*scratch);
}

}  // namespace game
