// The cross-promotion icons of a menu: hidden when the scene starts and shown
// again only from the ad release date on. The scene builder makes the icons
// and hands them over; this only shows and hides them.
#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

class MarketingIconScript : public engine::Behaviour {
 public:
  std::vector<engine::Handle<engine::GameObject>> marketingICONS;  // set in the scene
  void start() override;
};

}  // namespace game
