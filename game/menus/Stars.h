// The star images of the fifteen levels of a level selection screen: array n
// holds level n's three stars, all hidden in the scene. A plain record the
// scene builder fills; levelselection shows the first s of each.
#pragma once
#include <vector>

#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

struct Stars {
  using List = std::vector<engine::Handle<engine::Image>>;
  static constexpr int kLevels = 15;

  List levelStars_1, levelStars_2, levelStars_3, levelStars_4, levelStars_5, levelStars_6, levelStars_7, levelStars_8,
      levelStars_9, levelStars_10, levelStars_11, levelStars_12, levelStars_13, levelStars_14, levelStars_15;

  // Level n = 1..15; null outside.
  List* level(int n) {
    List* all[kLevels] = {&levelStars_1,  &levelStars_2,  &levelStars_3,  &levelStars_4,  &levelStars_5,
                          &levelStars_6,  &levelStars_7,  &levelStars_8,  &levelStars_9,  &levelStars_10,
                          &levelStars_11, &levelStars_12, &levelStars_13, &levelStars_14, &levelStars_15};
    return (n >= 1 && n <= kLevels) ? all[n - 1] : nullptr;
  }
};

}  // namespace game
