// `stuntline --replay FILE`: plays a recorded run back in the real level or
// free-drive scene, headless on the recorded frames (printing how the result
// compares with the recorded one) or in a window with the chase camera, pause,
// half and double speed and a free orbit camera. Bad files exit 2 headless
// and show an error panel in the window; the save is never opened.
#pragma once
#include <optional>

#include <nlohmann/json.hpp>
#include <string>

#include "app/GameApp.h"
#include "game/replay/ReplayFile.h"

namespace app {

// Reads and checks a replay for this build and asset folder; on failure prints
// "stuntline: replay "FILE" <what is wrong>" to standard error.
std::optional<game::replay::ReplayFile> loadReplay(const std::string& file, const std::filesystem::path& assetDir,
                                                   std::string& error);

// What a headless playback ended with.
struct PlaybackOutcome {
  bool started = false;    // the replay's scene began its run
  nlohmann::json state;    // the state dump as the run's scene ended (or at the last frame)
  std::size_t frames = 0;  // recorded frames played
  std::optional<std::string> divergence;
  std::string error;  // why it could not be played
};
// Plays a checked replay headless on its recorded frames, in a fresh app with an in-memory save.
PlaybackOutcome playReplay(const game::replay::ReplayFile& replay, const AppOptions& base);

// Exit 0: played to the recorded result; 1: the result differs; 2: bad file or arguments.
int runReplayHeadless(const AppOptions& options, const std::string& file);
int runReplayWindowed(const AppOptions& options, const std::string& file);
// Drives every shipped level with the autopilot (car 0 at first-run values) and writes each run's
// replay to dir as "<mode>-<NN>.replay", one line per level. Exit 1 when a level was not finished.
int recordShippedReplays(const AppOptions& options, const std::string& dir);

// The options of the app that plays a replay: its scene, its screen, no save, no ads.
AppOptions replayAppOptions(const AppOptions& base, const game::replay::ReplayFile& replay, bool headless);

}  // namespace app
