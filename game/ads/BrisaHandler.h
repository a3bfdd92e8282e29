// Adapter of the first ad network. For now it carries the app-open operation
// the splash calls; the network behind it comes with the ad layer.
#pragma once
#include "engine/core/Behaviour.h"

namespace Tessiro {

class BrisaHandler : public engine::Behaviour {
 public:
  void ShowAppOpenAd();
  int appOpenRequests = 0;  // how often the game asked; read by tests
};

}  // namespace Tessiro
