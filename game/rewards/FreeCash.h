// The four free-coin offers of the main menu's free-coin panel and the popup
// closer. Each offer arms its reward type when its watch-ad button is pressed;
// the reward manager counts a watched ad under the offer's key; while the
// panel is open the offer pays its coins once the count reaches its threshold,
// resets the count and shows the popup. The menu scene builds the panel and
// sets the fields; the offers do not ask for the ad's outcome.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"
#include "game/state/PrefKey.h"

namespace game {

class RewardManager;

struct FreeCashOffer {
  int rewardType;                   // 1..4
  const PrefKey<int32_t>* counter;  // watched ads so far
  int32_t threshold;                // pays when the counter is at least this
  int32_t amount;                   // coins added to "earn"
  const char* amountText;           // the popup's amount line
  int32_t RewardManager::*armed;    // the offer's armed flag on the reward manager
};

class FreeCashBase : public engine::Behaviour {
 public:
  int32_t ad = 0;  // payout latch: set from a payout until 5 s later
  engine::Handle<engine::Text> AdsText;
  engine::Handle<engine::GameObject> FreeCashPopup;
  engine::Handle<engine::Text> FreeCashText;
  engine::Handle<engine::Image> progressFill;  // the card's bar toward the threshold (optional)

  const FreeCashOffer& offer() const { return offer_; }
  void onEnable() override;
  void update() override;

 protected:
  explicit FreeCashBase(const FreeCashOffer& offer) : offer_(offer) {}
  // Arms the offer and asks for a rewarded ad; the count comes later, only if the ad completes.
  void watchAd();

 private:
  const FreeCashOffer& offer_;
};

class FreeCash1 : public FreeCashBase {
 public:
  FreeCash1();
  void WatchAdFor2000() { watchAd(); }
};
class FreeCash2 : public FreeCashBase {
 public:
  FreeCash2();
  void WatchAdFor5000() { watchAd(); }
};
class FreeCash3 : public FreeCashBase {
 public:
  FreeCash3();
  void WatchAdFor15000() { watchAd(); }
};
class FreeCash4 : public FreeCashBase {
 public:
  FreeCash4();
  void WatchAdFor50000() { watchAd(); }
};

class FreeCashScript : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> FreeCashPopup;
  void CloseFreeCashPopup();
};

// Offers 1 to 4, in panel order.
const FreeCashOffer& freeCashOffer(int n);

}  // namespace game
