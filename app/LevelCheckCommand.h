// `stuntline --check-levels [FILE...]`: validates level files and plays each
// in the real level scene ("LevelsScene" or "ImpossibleStunts": its controller,
// triggers, movers and nitro button) with the autopilot at the wheel, headless
// on the fixed clock, for each car set-up; one line per level and set-up. With
// no files it checks all thirty shipped levels. `--check-setup career` plays a
// player's career from a fresh save instead (app/CareerRun). With a screenshot
// file it draws one moment of the run.
#pragma once
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "game/track/LevelCheck.h"

namespace engine {
class Runtime;
}

namespace app {

class GameApp;

struct LevelCheckOptions {
  std::vector<std::string> files;  // empty: every level of both modes
  std::string setup = "both";      // see game::track::parseCheckSetups, or "career"
};

// What a caller may add to one run of the level scene.
struct SceneRunHooks {
  std::function<void(GameApp&)> beforeLoad;    // the app is made and seeded, the scene not yet loaded
  std::function<bool(engine::Runtime&)> stop;  // asked after every frame: true ends the run early
  std::function<void(GameApp&)> afterRun;      // the scene is still there
  bool revive = false;  // a fall is revived as the fail panel's rewarded "Revive" pays, instead of ending the run
  // Set: the run plays on this save folder as it stands (the career), with the level's own file,
  // instead of a seeded save in memory; the level is chosen as the level selection's tile does.
  std::filesystem::path save;
};

// The store of a player who has this set-up (tutorial done, the car owned and chosen, its purchases made).
void seedSetup(GameApp& app, const game::track::CheckSetup& setup);
// One run of the level scene with `level` as the chosen level, from the intro to the result panel
// (or a fall, or maxSeconds of game time).
game::track::CheckResult runLevelScene(const game::track::LevelDef& level, const game::track::CheckSetup& setup,
                                       double maxSeconds = 240.0, const SceneRunHooks& hooks = {});
// The same from a file (a refused file gives a result with loaded false).
game::track::CheckResult runLevelFile(const std::string& file, const game::track::CheckSetup& setup);

// 0 every level finished inside its band, 1 some did not, 2 a file was refused or the options are bad.
int runLevelCheck(const LevelCheckOptions& options, std::ostream& out);
// With --screenshot: a PNG from the chase camera `after` seconds into the autopilot's run of the
// first file (the intro's seconds included). 0 written, 2 bad input or the PNG failed, 3 no OpenGL.
int runLevelScreenshot(const LevelCheckOptions& options, const std::string& png, double after, int width, int height);

}  // namespace app
