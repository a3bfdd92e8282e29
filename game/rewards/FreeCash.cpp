/*
 * Pays a coin offer once enough ads have been watched, driven by one table row per offer. Pressing
 * watch arms the row's flag on RewardManager, which raises the row's counter when the ad
 * completes; update polls that counter, pays, and refreshes the card.
 */
#include "game/rewards/FreeCash.h"

#include "engine/core/GameObject.h"
#include "game/ads/AdManager.h"
#include "game/rewards/RewardManager.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"

namespace game {

namespace {
// The numbers in the key and flag names are not the amounts paid; both are used as they are.
const FreeCashOffer kOffers[4] = {
    {1, &keys::AdsIncrement2000, 3, 3000, "3000", &RewardManager::is3000},
    {2, &keys::AdsIncrement5000, 5, 5000, "5000", &RewardManager::is5000},
    {3, &keys::AdsIncrement10000, 10, 15000, "15000", &RewardManager::is10000},
    {4, &keys::AdsIncrement20000, 20, 50000, "50000", &RewardManager::is20000},
};
}  // namespace

// n must be 1 to 4.
const FreeCashOffer& freeCashOffer(int n) { return kOffers[n - 1]; }

FreeCash1::FreeCash1() : FreeCashBase(kOffers[0]) {}
FreeCash2::FreeCash2() : FreeCashBase(kOffers[1]) {}
FreeCash3::FreeCash3() : FreeCashBase(kOffers[2]) {}
FreeCash4::FreeCash4() : FreeCashBase(kOffers[3]) {}

void FreeCashBase::onEnable() { prefs(runtime()).createIfMissing(*offer_.counter); }

void FreeCashBase::update() {
  Prefs p = prefs(runtime());
  // Ads counted while the latch is set stay in the counter and can pay once it clears.
  if (p.get(*offer_.counter) >= offer_.threshold && ad == 0) {
    ad = 1;
    p.set(*offer_.counter, 0);
    p.addSaturating(keys::earn, offer_.amount);
    if (engine::Text* t = FreeCashText.get()) t->text = offer_.amountText;
    if (engine::GameObject* popup = FreeCashPopup.get()) popup->setActive(true);
    invoke("ResetAd", 5.0, [this] { ad = 0; });
  }
  // Read again after a possible payout, so the text and bar drop to zero in the same update.
  const int32_t count = p.get(*offer_.counter);
  if (engine::Text* t = AdsText.get()) t->text = std::to_string(count);
  if (engine::Image* bar = progressFill.get()) bar->setFill(float(count) / float(offer_.threshold));
}

void FreeCashBase::watchAd() {
  RewardManager* r = RewardManager::Instance();
  // Flag and type go in before the ad is asked for, as ManageAllRewards reads both when it
  // finishes.
  r->*offer_.armed = 1;
  r->RewardType = offer_.rewardType;
  Tessiro::AdManager::Instance()->ExecuteSequence_Rewarded(0);
}

void FreeCashScript::CloseFreeCashPopup() {
  if (engine::GameObject* popup = FreeCashPopup.get()) popup->setActive(false);
}

}  // namespace game
