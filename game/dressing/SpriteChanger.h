// Cycles the image of a cross-promotion badge: a random one of the first
// seven sprites every 2 s on the first badge, every 2.2 s on the second; on
// any other object it does nothing. The image is the badge's UI image or, on a
// board in a level, its sprite renderer; the picks come from the run's one
// random source (RunRandom), so a replay shows the same. Set up by the scene builders.
#pragma once
#include <random>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Widgets.h"
#include "game/random/RunRandom.h"

namespace game {

class SpriteChanger : public engine::Behaviour {
 public:
  static constexpr const char* kFirstBadge = "PromoBadge1";
  static constexpr const char* kSecondBadge = "PromoBadge2";
  std::vector<std::string> sprites;

  void start() override {
    const std::string& n = gameObject().name();
    if (n == kFirstBadge)
      startCoroutine(cycle(2.0));
    else if (n == kSecondBadge)
      startCoroutine(cycle(2.2));
  }

 private:
  engine::Task cycle(double wait) {
    for (;;) {
      if (sprites.size() >= 7) {
        const std::string& pick = sprites[std::uniform_int_distribution<std::size_t>(0, 6)(runRandom(runtime()))];
        if (auto* img = gameObject().getComponent<engine::Image>())
          img->sprite = pick;
        else if (auto* board = gameObject().getComponent<engine::SpriteRenderer>())
          board->sprite = pick;
      }
      co_await engine::waitForSeconds(wait);
    }
  }
};

}  // namespace game
