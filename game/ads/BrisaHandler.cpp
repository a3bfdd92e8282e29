#include "game/ads/BrisaHandler.h"

#include "game/state/NotYetWired.h"

namespace Tessiro {

void BrisaHandler::ShowAppOpenAd() {
  ++appOpenRequests;
  game::notYetWired("BrisaHandler", "ShowAppOpenAd");
}

}  // namespace Tessiro
