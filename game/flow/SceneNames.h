// The scene names of the game, letter for letter, and the build list that
// fixes their positions (two scenes are loaded by position).
#pragma once
#include <array>
#include <string_view>

namespace game::scenes {

inline constexpr std::string_view Splash = "Splash";
inline constexpr std::string_view Main = "Main";
inline constexpr std::string_view ModeSelection = "ModeSelection";
inline constexpr std::string_view LevelSelction = "LevelSelction";
inline constexpr std::string_view LevelSelctionImpossibe = "LevelSelctionImpossibe";
inline constexpr std::string_view LevelsScene = "LevelsScene";
inline constexpr std::string_view ImpossibleStunts = "ImpossibleStunts";
inline constexpr std::string_view FreeMode = "FreeMode";
inline constexpr std::string_view VehicalSelection = "VehicalSelection";

// Position 0 must be the splash and position 4 "FreeMode" (both are loaded by
// number); position 2 is where the standalone car chooser's "next" leads.
inline constexpr std::array<std::string_view, 9> kBuildList = {Splash,          Main,
                                                               ModeSelection,   LevelSelction,
                                                               FreeMode,        LevelSelctionImpossibe,
                                                               LevelsScene,     ImpossibleStunts,
                                                               VehicalSelection};
inline constexpr int kFreeModePosition = 4;

}  // namespace game::scenes
