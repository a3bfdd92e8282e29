/*
 * Reads and writes the tutorial's one saved number; no copy is kept here, so each helper goes to
 * the store and sees what another screen wrote.
 */
#include "game/menus/Tutorial.h"

#include "game/state/Keys.h"
#include "game/state/Prefs.h"

namespace game::tutorial {

bool exists(engine::Runtime& rt) { return !prefs(rt).absent(keys::TutStates); }
int32_t state(engine::Runtime& rt) { return prefs(rt).get(keys::TutStates); }
void store(engine::Runtime& rt, int32_t s) { prefs(rt).set(keys::TutStates, s); }
bool complete(engine::Runtime& rt) { return state(rt) > kLastState; }
bool at(engine::Runtime& rt, int32_t s) { return state(rt) == s; }

}  // namespace game::tutorial
