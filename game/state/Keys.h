// The catalogue of every saved key: name (or the rule that builds it), type,
// first value and meaning. The only place the store's key letters are spelt.
#pragma once
#include <string>
#include <variant>
#include <vector>

#include "game/state/PrefKey.h"

namespace game::keys {

// Wallet and totals ("earn", "TotalStars" and "Score" are created together, guarded by "Score").
inline const PrefKey<int32_t> earn{"earn", 500};            // coin wallet
inline const PrefKey<int32_t> TotalStars{"TotalStars", 0};  // star total; also spent on three cars
inline const PrefKey<int32_t> Score{"Score", 0};            // total score

// Cars and paint.
inline const PrefKey<int32_t> vehical{"vehical", 0};                    // selected car 0..9
inline const PrefKey<int32_t> MainMenu_Vehical{"MainMenu_Vehical", 0};  // copy of "vehical" on confirm; never read
inline const KeyFamily<int32_t> UnlockVehical{"UnlockVehical", FamilyRule::PerOwnedCar, 0};  // 1 = car owned (1..10)
inline const PrefKey<int32_t> CivicUnlock{"CivicUnlock", 0};  // 1 = car 1 owned or its offer declined
inline const KeyFamily<std::string> CarColor{"CarColor", FamilyRule::PerCar,
                                             ""};  // "#RRGGBB[AA]"; first = the model's paint
// The picker's other sections keep their own colour, so trim or wheels never overwrite the body's.
inline const KeyFamily<std::string> CarTrimColor{"CarTrimColor", FamilyRule::PerCar,
                                                 ""};  // "#RRGGBB"; missing = model's
inline const KeyFamily<std::string> CarWheelColor{"CarWheelColor", FamilyRule::PerCar,
                                                  ""};  // "#RRGGBB"; missing = model's

// Upgrades: first values per car come from the upgrade tables.
inline const KeyFamily<int32_t> speed{"speed", FamilyRule::PerCar, 0};         // top speed, km/h
inline const KeyFamily<int32_t> Nitro{"Nitro", FamilyRule::PerCar, 0};         // top speed while nitro is held
inline const KeyFamily<int32_t> accel{"accel", FamilyRule::PerCar, 0};         // engine torque
inline const KeyFamily<float> steering{"steering", FamilyRule::PerCar, 0.0f};  // steering angle, degrees
inline const KeyFamily<int32_t> speedCoins{"speedCoins", FamilyRule::PerCar,
                                           0};  // price of the next purchase; 0 once closed
inline const KeyFamily<int32_t> nitroCoins{"nitroCoins", FamilyRule::PerCar, 0};
inline const KeyFamily<int32_t> accelCoins{"accelCoins", FamilyRule::PerCar, 0};
inline const KeyFamily<int32_t> steeringCoins{"steeringCoins", FamilyRule::PerCar, 0};
inline const KeyFamily<int32_t> speedCount{"speedCount", FamilyRule::PerCarTwice, 0};  // purchases done 0..4
inline const KeyFamily<int32_t> nitroCount{"nitroCount", FamilyRule::PerCarTwice, 0};
inline const KeyFamily<int32_t> accelCount{"accelCount", FamilyRule::PerCarTwice, 0};
inline const KeyFamily<int32_t> steeringCount{"steeringCount", FamilyRule::PerCarTwice, 0};
inline const KeyFamily<std::string> speedText{"speedText", FamilyRule::PerCar, ""};  // range text or "UPGRADED"
inline const KeyFamily<std::string> nitroText{"nitroText", FamilyRule::PerCar, ""};
inline const KeyFamily<std::string> accelText{"accelText", FamilyRule::PerCar, ""};
inline const KeyFamily<std::string> steeringText{"steeringText", FamilyRule::PerCar, ""};
inline const KeyFamily<float> SpeedFillBar{"SpeedFillBar", FamilyRule::PerCar, 0.0f};  // bar fill 0..1
inline const KeyFamily<float> NitroFillBar{"NitroFillBar", FamilyRule::PerCar, 0.0f};
inline const KeyFamily<float> AccelFillBar{"AccelFillBar", FamilyRule::PerCar, 0.0f};
inline const KeyFamily<float> StrFillBar{"StrFillBar", FamilyRule::PerCar, 0.0f};  // steering
inline const KeyFamily<int32_t> SpeedLevel{"SpeedLevel", FamilyRule::PerCar, 0};   // level image 0..4
inline const KeyFamily<int32_t> NitroLevel{"NitroLevel", FamilyRule::PerCar, 0};
inline const KeyFamily<int32_t> AccelLevel{"AccelLevel", FamilyRule::PerCar, 0};
inline const KeyFamily<int32_t> StrLevel{"StrLevel", FamilyRule::PerCar, 0};  // steering

// Levels: GT keys without suffix, stunt keys with 1 or "IMP".
inline const PrefKey<int32_t> SelectedLevel{"SelectedLevel", 0};                  // GT level index to play next
inline const PrefKey<int32_t> SelectedLevel1{"SelectedLevel1", 0};                // stunt level index to play next
inline const PrefKey<int32_t> Unlock{"Unlock", 0};                                // highest open GT level index
inline const PrefKey<int32_t> Unlock1{"Unlock1", 0};                              // highest open stunt level index
inline const KeyFamily<int32_t> LevelStar{"LevelStar", FamilyRule::PerLevel, 0};  // stars 0..3, GT level n
inline const KeyFamily<int32_t> LevelIMP{"LevelIMP", FamilyRule::PerLevel, 0};    // stars 0..3, stunt level n
inline const PrefKey<float> ContainerPos{"ContainerPos", 0.0f};                   // GT level strip scroll offset
inline const PrefKey<float> ContainerPos1{"ContainerPos1", 0.0f};                 // stunt level strip scroll offset

// Settings.
inline const PrefKey<float> Music{"Music", 0.5f};           // music volume 0..1
inline const PrefKey<float> Sound{"Sound", 1.0f};           // sound-effect volume 0..1
inline const PrefKey<int32_t> Quality{"Quality", 1};        // graphics step 0..2 (engine preset 2q+1)
inline const PrefKey<int32_t> CarControl{"CarControl", 0};  // 0 buttons, 1 tilt, 2 tilt no wheel button, 3 wheel
inline const PrefKey<int32_t> GhostOff{"GhostOff", 0};      // 1: a level's best run is not raced as a ghost

// Tutorial and prompts.
inline const PrefKey<int32_t> TutStates{"TutStates", 0};  // tutorial state 0..16; above 15 = complete
inline const PrefKey<int32_t> LikePanel{"LikePanel", 1};  // 1 = the like prompt may still appear
inline const PrefKey<int32_t> Rateus{"Rateus", 0};        // 1 = rate prompt on the result panel at level 7
inline const PrefKey<int32_t> Next{"Next", 1};            // 1 = the one-time return to the menu is pending

// Garage layout.
inline const PrefKey<float> carNameContainer{"carNameContainer", 751.801f};     // car-name strip x
inline const PrefKey<float> carParentPosChanger{"_carParentPosChanger", 0.0f};  // carousel z of the confirmed car

// Free-coin offers and services.
inline const PrefKey<int32_t> AdsIncrement2000{"AdsIncrement2000", 0};  // rewarded ads watched toward offer 1
inline const PrefKey<int32_t> AdsIncrement5000{"AdsIncrement5000", 0};
inline const PrefKey<int32_t> AdsIncrement10000{"AdsIncrement10000", 0};
inline const PrefKey<int32_t> AdsIncrement20000{"AdsIncrement20000", 0};
inline const PrefKey<int32_t> ZephLoggedIn{"ZephLoggedIn", 0};  // created once by the game-services manager

// Best run times, seconds; missing until the level is first finished.
inline const KeyFamily<float> BestTime{"BestTime", FamilyRule::PerLevel, 0.0f};        // GT level n
inline const KeyFamily<float> BestTimeIMP{"BestTimeIMP", FamilyRule::PerLevel, 0.0f};  // stunt level n

// Levels from the player's own folder, by their file's name ("UserLevelStar:my-level.json"): stars
// 0..3 and the best run time. Nothing else of the save counts them, and no shipped key holds them.
inline const std::string_view UserLevelStarPrefix = "UserLevelStar:";
inline const std::string_view UserBestTimePrefix = "UserBestTime:";
inline PrefKey<int32_t> UserLevelStar(std::string_view file) { return {std::string(UserLevelStarPrefix) += file, 0}; }
inline PrefKey<float> UserBestTime(std::string_view file) { return {std::string(UserBestTimePrefix) += file, 0.0f}; }

// One row per key or family, for documentation, the state dump and tests.
struct CatalogueEntry {
  std::string name;  // the key, or the family's prefix followed by its rule
  char type;         // 'i', 'f' or 's'
  std::variant<int32_t, float, std::string> first;
  std::vector<std::string> expand;  // every concrete key of the entry
};
const std::vector<CatalogueEntry>& catalogue();

}  // namespace game::keys
