// Where the game keeps things on the machine, by the XDG base-directory rules:
// caches in $XDG_CACHE_HOME/stuntline, pictures in $XDG_PICTURES_DIR/Stuntline.
#pragma once
#include <ctime>
#include <filesystem>

namespace app {

// $VAR if set to an absolute path, else $HOME/fallback; empty when neither is known.
std::filesystem::path xdgPlace(const char* variable, const char* fallbackUnderHome);
// Baked glyphs and other things that can be made again: $XDG_CACHE_HOME/stuntline.
std::filesystem::path cacheDir();
// The user's pictures folder: $XDG_PICTURES_DIR, else its line in user-dirs.dirs; empty when
// neither names one (there is no fixed default, so the caller picks its own place).
std::filesystem::path picturesDir();

// Where F12 writes a picture taken at `when` (local time): picturesDir()/Stuntline, else
// dataDir/screenshots, named by the moment ("Stuntline 2026-12-25 09-30-05.png"; a second
// one in the same second gets " 2", " 3", ...).
std::filesystem::path screenshotFile(const std::filesystem::path& dataDir, std::time_t when);

}  // namespace app
