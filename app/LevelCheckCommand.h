// `stuntline --check-levels [FILE...]`: validates level files and drives each
// with the autopilot headless (game/track/LevelCheck), printing one line per
// level and car set-up. With no files it checks all thirty shipped levels.
// With a screenshot file it draws one moment of the run instead.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

struct LevelCheckOptions {
  std::vector<std::string> files;  // empty: every level of both modes
  std::string setup = "both";      // "first" (car 0, first-run values), "best" (car 9, all upgrades) or "both"
};

// 0 every level finished inside its band, 1 some did not, 2 a file was refused or the options are bad.
int runLevelCheck(const LevelCheckOptions& options, std::ostream& out);
// With --screenshot: a PNG from the chase camera `after` seconds into the autopilot's run of the
// first file (the intro's seconds included). 0 written, 2 bad input or the PNG failed, 3 no OpenGL.
int runLevelScreenshot(const LevelCheckOptions& options, const std::string& png, double after, int width, int height);

}  // namespace app
