/*
 * Puts the ad, reward and Zeph managers on one object and links the ad manager's two reward
 * callbacks to the reward manager. The second function first looks for the three singletons, and
 * builds the whole set when even one of them is absent.
 */
#include "game/scenes/Managers.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/ads/AdManager.h"
#include "game/rewards/RewardManager.h"
#include "game/services/ServicesSettings.h"
#include "game/services/ZephManager.h"
#include "game/state/GameSettings.h"

namespace game {

engine::GameObject& buildManagers(engine::Runtime& rt) {
  engine::GameObject& obj = rt.createObject("Managers");
  auto& ads = obj.addComponent<Tessiro::AdManager>();
  const ReleaseDate& d = settings(rt).releaseDate;
  ads.Year = d.year;
  ads.Month = d.month;
  ads.Day = d.day;
  engine::GameObject& brisa = rt.createObject("BrisaHandler", &obj.transform());
  brisa.addComponent<Tessiro::BrisaHandler>();
  rt.createObject("CorvinAdsHandler", &obj.transform()).addComponent<Tessiro::CorvinAdsHandler>();
  obj.addComponent<RewardManager>();
  // Both callbacks look the reward manager up when they fire, so neither holds a pointer to it.
  ads.onRewardedRequest = [] { RewardManager::Instance()->noteRewardedRequest(); };
  ads.onRewardEarned = [] { RewardManager::Instance()->ManageAllRewards(); };
  obj.addComponent<ZephManager>().useSettings(servicesSettings(rt));
  return obj;
}

void ensureManagers(engine::Runtime& rt) {
  // The base accessors: the managers' own never hand back null.
  if (Singleton<Tessiro::AdManager>::Instance() && Singleton<RewardManager>::Instance() &&
      Singleton<ZephManager>::Instance())
    return;
  engine::logInfo("no scene holds the cross-scene managers yet; making them now");
  // Being kept across loads is what lets the next scene's check find the managers and return
  // early.
  rt.dontDestroyOnLoad(buildManagers(rt));
}

}  // namespace game
