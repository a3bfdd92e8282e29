// The folder every data file of the game comes from (cars, prices, levels, fonts, ...).
// The app chooses it once at start (--assets, STUNTLINE_ASSETS, the installed copy beside
// the binary, or the build's own); code that loads a file with no folder handed to it
// asks here, so no loader can drift back to a path compiled into the binary.
#pragma once
#include <filesystem>

namespace game {

// Until the app sets one: the folder of the build this binary came from.
const std::filesystem::path& assetFolder();
void setAssetFolder(std::filesystem::path folder);

}  // namespace game
