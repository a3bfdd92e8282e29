/*
 * Makes the ad, reward and services managers and finds them for callers in any scene.
 * ensureManagers() looks for the three in the running app and, if one is absent, calls
 * buildManagers() and marks the new object to survive scene loads.
 */
#include "game/state/Managers.h"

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
  // The ad manager gets the release date from the game settings through its three date fields.
  const ReleaseDate& d = settings().releaseDate;
  ads.Year = d.year;
  ads.Month = d.month;
  ads.Day = d.day;
  engine::GameObject& brisa = rt.createObject("BrisaHandler", &obj.transform());
  brisa.addComponent<Tessiro::BrisaHandler>();
  obj.addComponent<RewardManager>();
  obj.addComponent<ZephManager>().useSettings(servicesSettings());
  return obj;
}

ManagerSet ensureManagers() {
  engine::Runtime* rt = engine::Runtime::current();
  if (!rt) {
    engine::logError("cross-scene managers asked for with no app running");
    std::abort();  // corrupted internal state: nothing sensible can go on
  }
  auto* ads = rt->findObjectOfType<Tessiro::AdManager>(true);
  auto* rewards = rt->findObjectOfType<RewardManager>(true);
  auto* services = rt->findObjectOfType<ZephManager>(true);
  if (!ads || !rewards || !services) {
    engine::logInfo("no scene holds the cross-scene managers yet; making them now");
    engine::GameObject& obj = buildManagers(*rt);
    rt->dontDestroyOnLoad(obj);
    // A manager found earlier keeps its place in the result; getComponent() on obj can fill the
    // gaps because buildManagers() puts all three on that object, not on the child.
    if (!ads) ads = obj.getComponent<Tessiro::AdManager>();
    if (!rewards) rewards = obj.getComponent<RewardManager>();
    if (!services) services = obj.getComponent<ZephManager>();
  }
  return {ads, rewards, services};
}

}  // namespace game
