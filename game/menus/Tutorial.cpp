#include "game/menus/Tutorial.h"

#include "game/state/Keys.h"
#include "game/state/Prefs.h"

namespace game::tutorial {

bool exists() { return !prefs().absent(keys::TutStates); }
int32_t state() { return prefs().get(keys::TutStates); }
void store(int32_t s) { prefs().set(keys::TutStates, s); }
bool complete() { return state() > kLastState; }
bool at(int32_t s) { return state() == s; }

}  // namespace game::tutorial
