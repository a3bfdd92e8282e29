// Which asset folder a run reads, in order: --assets, $STUNTLINE_ASSETS, the installed
// copy beside the binary (<bindir>/../share/stuntline), then the build's own folder,
// which only a binary still inside its build tree may use. The folder's VERSION file
// must name this binary's version: a folder of another release would be read as if
// it were ours and break in ways far from the cause.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace app {

struct AssetPlaces {
  std::filesystem::path option;       // --assets
  std::filesystem::path environment;  // $STUNTLINE_ASSETS
  std::filesystem::path installed;    // <the binary's folder>/../share/stuntline; empty: unknown
  std::filesystem::path build;        // the build's folder; empty for a binary outside its build tree
};

struct AssetChoice {
  std::filesystem::path folder;
  std::string from;  // how it was chosen, for messages
};

// The first place given (the option, the variable) or present (the installed copy), else
// the build's; nothing when no place is left.
std::optional<AssetChoice> chooseAssetFolder(const AssetPlaces& places);
// What is wrong with `folder` as the asset folder of `version`; empty when nothing is.
std::string assetFolderProblem(const std::filesystem::path& folder, std::string_view version);
// The places of this process: its environment and where its binary is.
AssetPlaces assetPlacesHere(const std::filesystem::path& option);
// All of the above: the folder, or a message naming the folder and the fault (for exit 2).
struct AssetFolderResult {
  std::filesystem::path folder;
  std::string error;
};
AssetFolderResult findAssetFolder(const AssetPlaces& places, std::string_view version);

}  // namespace app
