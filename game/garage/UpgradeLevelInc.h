// The level indicators of the garage: for every stat of every car a row of
// images of which the one for the stored level 0..4 is shown. Creates the
// forty level keys on the first run, shows them when the Main scene starts,
// and moves one up on every press its balance test accepts. Prices, values
// and the wallet are Upgrader's; the scene builder sets the image arrays.
#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/state/UpgradeTables.h"

namespace game {

class UpgradeLevelInc : public engine::Behaviour {
 public:
  using Objs = std::vector<engine::Handle<engine::GameObject>>;
  // Image i of an array stands for level i (at least five each).
  Objs speedLevel0, speedLevel1, speedLevel2, speedLevel3, speedLevel4, speedLevel5, speedLevel6, speedLevel7,
      speedLevel8, speedLevel9;
  Objs nitroLevel0, nitroLevel1, nitroLevel2, nitroLevel3, nitroLevel4, nitroLevel5, nitroLevel6, nitroLevel7,
      nitroLevel8, nitroLevel9;
  Objs accelLevel0, accelLevel1, accelLevel2, accelLevel3, accelLevel4, accelLevel5, accelLevel6, accelLevel7,
      accelLevel8, accelLevel9;
  Objs strLevel0, strLevel1, strLevel2, strLevel3, strLevel4, strLevel5, strLevel6, strLevel7, strLevel8, strLevel9;

  // The array of one stat of one car (null outside 0..9).
  Objs* levels(Stat s, int car);

  // Bound to the upgrade buttons with the car's index; each runs before the purchase of the same press.
  void SpeedClick(int number) { click(Stat::Speed, number); }
  void NitroClick(int number) { click(Stat::Nitro, number); }
  void AccelClick(int number) { click(Stat::Accel, number); }
  void StrClick(int number) { click(Stat::Steering, number); }

  void start() override;

 private:
  void StartSpeed() { showStored(Stat::Speed); }
  void StarNitro() { showStored(Stat::Nitro); }
  void StarAccel() { showStored(Stat::Accel); }
  void StarStr() { showStored(Stat::Steering); }
  void showStored(Stat s);
  void click(Stat s, int number);
};

}  // namespace game
