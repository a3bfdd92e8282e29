// The tutorial's saved state ("TutStates") as the menus read and advance it:
// small helpers over the store, shared by the main menu, mode selection and
// level selection. The state machine's transitions live in those screens.
#pragma once
#include <cstdint>

namespace game::tutorial {

// Values above this mean the tutorial is over.
inline constexpr int32_t kLastState = 15;

bool exists();    // the save has a row for it, readable or not
int32_t state();  // 0 when missing
void store(int32_t s);
bool complete();     // state > 15
bool at(int32_t s);  // a missing state reads as 0, like every missing key

}  // namespace game::tutorial
