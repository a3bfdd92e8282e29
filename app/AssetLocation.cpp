/*
 * Finds the asset folder for a run and checks it before use. findAssetFolder takes the places
 * gathered by assetPlacesHere, lets chooseAssetFolder settle on one, then has assetFolderProblem
 * test that one. A chosen folder that fails the test ends the search with an error: no later place
 * is tried, so a wrong --assets does not quietly fall back to the installed copy.
 */
#include "app/AssetLocation.h"

#include <cstdlib>
#include <fstream>

#include "engine/platform/BasePath.h"

namespace app {

namespace fs = std::filesystem;

std::optional<AssetChoice> chooseAssetFolder(const AssetPlaces& p) {
  // A folder named by the user is taken without a look at the disk, so a mistyped path is reported
  // by assetFolderProblem instead of being passed over.
  if (!p.option.empty()) return AssetChoice{p.option, "--assets"};
  if (!p.environment.empty()) return AssetChoice{p.environment, "STUNTLINE_ASSETS"};
  std::error_code ec;
  if (!p.installed.empty() && fs::is_directory(p.installed, ec))
    return AssetChoice{p.installed, "the installed copy beside the binary"};
  if (!p.build.empty()) return AssetChoice{p.build, "the build's own folder"};
  return std::nullopt;
}

std::string assetFolderProblem(const fs::path& folder, std::string_view version) {
  std::error_code ec;
  const fs::file_status st = fs::status(folder, ec);
  if (!fs::exists(st)) return "does not exist";
  if (!fs::is_directory(st)) return "is not a folder";
  // Reading the folder, not only its name, tells an unreadable one apart from an empty one.
  fs::directory_iterator it(folder, ec);
  if (ec) return "cannot be read (" + ec.message() + ")";
  const fs::path file = folder / "VERSION";
  if (!fs::exists(file, ec)) return "has no VERSION file, so it is not a Stuntline asset folder";
  std::ifstream in(file);
  std::string line;
  // An empty VERSION file lands here too, since getline fails when there is nothing to read; one
  // holding just a newline gets further and is reported as version (none).
  if (!fs::is_regular_file(file, ec) || !in || !std::getline(in, line)) return "has a VERSION file that cannot be read";
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  if (line != version)
    return "holds the assets of version " + (line.empty() ? std::string("(none)") : line) + ", not of this stuntline " +
           std::string(version);
  return {};
}

AssetPlaces assetPlacesHere(const fs::path& option) {
  AssetPlaces p;
  p.option = option;
  if (const char* v = std::getenv("STUNTLINE_ASSETS"); v && *v) p.environment = v;
  const fs::path bin = engine::executableDir();
  if (!bin.empty()) {
    p.installed = (bin / STUNTLINE_INSTALLED_ASSETS).lexically_normal();
    // The build's folder is compiled in; only the build tree's own binaries may trust it.
    std::error_code ec;
    const fs::path here = fs::weakly_canonical(bin, ec);
    const fs::path tree = fs::weakly_canonical(STUNTLINE_BUILD_DIR, ec);
    // Compared folder by folder, not as text: with the tree /src/build, /src/build/bin matches to
    // the tree's end, while /src/build2 does not.
    const auto [t, h] = std::mismatch(tree.begin(), tree.end(), here.begin(), here.end());
    if (!ec && !tree.empty() && t == tree.end()) p.build = STUNTLINE_ASSET_DIR;
  }
  return p;
}

AssetFolderResult findAssetFolder(const AssetPlaces& places, std::string_view version) {
  const auto choice = chooseAssetFolder(places);
  if (!choice) {
    return {{},
            "no asset folder found: none given with --assets or STUNTLINE_ASSETS, and none installed at \"" +
                places.installed.string() + "\""};
  }
  const std::string problem = assetFolderProblem(choice->folder, version);
  if (!problem.empty())
    return {{}, "the asset folder \"" + choice->folder.string() + "\" (from " + choice->from + ") " + problem};
  return {choice->folder, {}};
}

}  // namespace app
