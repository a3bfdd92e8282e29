/*
 * Flattens the typed key objects into one uniform list of rows. The entry() overloads turn a
 * single key or a family into a row with its type letter, first value and concrete names, and
 * catalogue() gathers the rows once. A new key needs its own line in that list to show up.
 */
#include "game/state/Keys.h"

namespace game::keys {
namespace {

template <class T>
char typeChar() {
  // Types other than int32_t and float fall through to 's', so a key of a new type needs its own
  // branch.
  if constexpr (std::is_same_v<T, int32_t>)
    return 'i';
  else if constexpr (std::is_same_v<T, float>)
    return 'f';
  else
    return 's';
}

template <class T>
CatalogueEntry entry(const PrefKey<T>& k) {
  return {k.name, typeChar<T>(), k.first, {k.name}};
}

template <class T>
CatalogueEntry entry(const KeyFamily<T>& f) {
  CatalogueEntry e{std::string(f.prefix), typeChar<T>(), f.first, {}};
  // Per-car keys count from 0 to 9, the range set here; level keys run 1 to 15 and owned-car keys
  // 1 to 10.
  int from = 0, to = 9;
  switch (f.rule) {
    case FamilyRule::PerCar: e.name += "+c"; break;
    case FamilyRule::PerCarTwice: e.name += "+c+c"; break;
    case FamilyRule::PerLevel:
      e.name += "+n";
      from = 1;
      to = 15;
      break;
    case FamilyRule::PerOwnedCar:
      e.name += "+c";
      from = 1;
      to = 10;
      break;
  }
  // The family itself builds the names, so its spelling rule is not repeated here; the row
  // "LevelStar+n" gets fifteen of them.
  for (int i = from; i <= to; ++i) e.expand.push_back(f(i).name);
  return e;
}

}  // namespace

const std::vector<CatalogueEntry>& catalogue() {
  // The last two rows are written out by hand: their keys end in a level file's name, so expand
  // stays empty.
  static const std::vector<CatalogueEntry> all = {
      entry(earn),
      entry(TotalStars),
      entry(Score),
      entry(vehical),
      entry(MainMenu_Vehical),
      entry(UnlockVehical),
      entry(CivicUnlock),
      entry(CarColor),
      entry(CarTrimColor),
      entry(CarWheelColor),
      entry(speed),
      entry(Nitro),
      entry(accel),
      entry(steering),
      entry(speedCoins),
      entry(nitroCoins),
      entry(accelCoins),
      entry(steeringCoins),
      entry(speedCount),
      entry(nitroCount),
      entry(accelCount),
      entry(steeringCount),
      entry(speedText),
      entry(nitroText),
      entry(accelText),
      entry(steeringText),
      entry(SpeedFillBar),
      entry(NitroFillBar),
      entry(AccelFillBar),
      entry(StrFillBar),
      entry(SpeedLevel),
      entry(NitroLevel),
      entry(AccelLevel),
      entry(StrLevel),
      entry(SelectedLevel),
      entry(SelectedLevel1),
      entry(Unlock),
      entry(Unlock1),
      entry(LevelStar),
      entry(LevelIMP),
      entry(ContainerPos),
      entry(ContainerPos1),
      entry(Music),
      entry(Sound),
      entry(Quality),
      entry(CarControl),
      entry(GhostOff),
      entry(TutStates),
      entry(LikePanel),
      entry(Rateus),
      entry(Next),
      entry(carNameContainer),
      entry(carParentPosChanger),
      entry(AdsIncrement2000),
      entry(AdsIncrement5000),
      entry(AdsIncrement10000),
      entry(AdsIncrement20000),
      entry(ZephLoggedIn),
      entry(BestTime),
      entry(BestTimeIMP),
      {std::string(UserLevelStarPrefix) + "+file", 'i', int32_t(0), {}},
      {std::string(UserBestTimePrefix) + "+file", 'f', 0.0f, {}},
  };
  return all;
}

}  // namespace game::keys
