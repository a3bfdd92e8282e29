// The level-list scroll offsets a finished level stores for the next visit to the
// level selection, one per level index of a mode. They were laid out for a strip of
// fifteen buttons in a row; the selection screen maps a stored offset back to the level
// it stands for and shows that level's page of its own layout.
#pragma once
#include <cmath>
#include <cstddef>

namespace game {

inline constexpr float kLevelStripPositions[15] = {0,     -295,  -800,  -1557, -2108, -2667, -3292, -3704,
                                                   -4315, -4854, -5425, -5955, -6632, -6720, -6720};

// The level index whose stored offset lies nearest `offset` (the first of equals), so
// a hand-edited or rounded value still finds its level; NaN and anything past the ends
// land on the nearest end.
inline int levelForStripPosition(float offset) {
  if (!std::isfinite(offset)) return 0;
  int best = 0;
  for (int i = 1; i < 15; ++i)
    if (std::fabs(kLevelStripPositions[i] - offset) < std::fabs(kLevelStripPositions[best] - offset)) best = i;
  return best;
}

}  // namespace game
