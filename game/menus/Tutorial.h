// The tutorial's saved state ("TutStates") as the menus read and advance it:
// small helpers over the store, shared by the main menu, mode selection and
// level selection. The state machine's transitions live in those screens.
#pragma once
#include <cstdint>

namespace engine {
class Runtime;
}

namespace game::tutorial {

// Values above this mean the tutorial is over.
inline constexpr int32_t kLastState = 15;

bool exists(engine::Runtime& rt);    // the save has a row for it, readable or not
int32_t state(engine::Runtime& rt);  // 0 when missing
void store(engine::Runtime& rt, int32_t s);
bool complete(engine::Runtime& rt);       // state > 15
bool at(engine::Runtime& rt, int32_t s);  // a missing state reads as 0, like every missing key

}  // namespace game::tutorial
