/*
 * Works out folder and file names from environment variables and the user's XDG configuration. It
 * creates nothing, and an empty path means that no place is known, so a caller must test for that
 * before adding to it.
 */
#include "app/Places.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace app {

std::filesystem::path xdgPlace(const char* variable, const char* fallbackUnderHome) {
  // Relative values are invalid by the XDG rules and must be ignored.
  if (const char* v = std::getenv(variable); v && *v == '/') return v;
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / fallbackUnderHome;
  return {};
}

std::filesystem::path cacheDir() {
  const auto base = xdgPlace("XDG_CACHE_HOME", ".cache");
  return base.empty() ? base : base / "stuntline";
}

std::filesystem::path picturesDir() {
  if (const char* v = std::getenv("XDG_PICTURES_DIR"); v && *v == '/') return v;
  const auto config = xdgPlace("XDG_CONFIG_HOME", ".config");
  // Without a configuration folder there is no user-dirs.dirs to read.
  if (config.empty()) return {};
  // Lines look like XDG_PICTURES_DIR="$HOME/Pictures"; only $HOME is expanded there.
  std::ifstream in(config / "user-dirs.dirs");
  const std::string key = "XDG_PICTURES_DIR=\"";
  for (std::string line; std::getline(in, line);) {
    // The key ends in the opening quote, so the line must be at least one character longer for its
    // last quote to be the closing one. XDG_PICTURES_DIR="/data/pics" leaves /data/pics.
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) {
      const char* h = std::getenv("HOME");
      if (!h || !*h) return {};
      value = std::string(h) + value.substr(5);
    }
    if (value.empty() || value[0] != '/') return {};
    // "$HOME/" alone means the user turned the folder off.
    if (const char* h = std::getenv("HOME"); h && std::filesystem::path(value) == std::filesystem::path(h) / "")
      return {};
    return value;
  }
  return {};
}

std::filesystem::path screenshotFile(const std::filesystem::path& dataDir, std::time_t when) {
  const auto pictures = picturesDir();
  const auto dir = pictures.empty() ? dataDir / "screenshots" : pictures / "Stuntline";
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
  const std::string base = std::string("Stuntline ") + stamp;
  std::error_code ec;
  auto file = dir / (base + ".png");
  // Numbering starts at 2 because the plain name counts as the first. On an error exists() gives
  // false, which ends the loop instead of throwing.
  for (int n = 2; std::filesystem::exists(file, ec); ++n) file = dir / (base + " " + std::to_string(n) + ".png");
  return file;
}

}  // namespace app
