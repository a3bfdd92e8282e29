/*
 * Holds one process-wide path, at first the compiled-in STUNTLINE_ASSET_DIR; references already
 * handed out see a later change.
 */
#include "game/state/AssetFolder.h"

namespace game {
namespace {
std::filesystem::path& chosen() {
  static std::filesystem::path folder = STUNTLINE_ASSET_DIR;
  return folder;
}
}  // namespace

const std::filesystem::path& assetFolder() { return chosen(); }
void setAssetFolder(std::filesystem::path folder) { chosen() = std::move(folder); }

}  // namespace game
