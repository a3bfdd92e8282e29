// What a running free-drive map offers the car's trigger handler: paying for a
// gift box the car drove into. The map's controller registers itself while it
// lives, so a payment due after the map unloaded finds nobody and pays nothing.
#pragma once

namespace game {

class GiftReceiver {
 public:
  virtual ~GiftReceiver() = default;
  virtual void GiftReward() = 0;
};

// The running free-drive map, or null. Main thread only.
GiftReceiver* giftReceiver();
void setGiftReceiver(GiftReceiver* receiver);
// Clears the registration only if it still names this receiver.
void clearGiftReceiver(const GiftReceiver* receiver);

}  // namespace game
