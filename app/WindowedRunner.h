// The game in a window (real clock, SDL input, OpenGL renderer) and the
// screenshot run (fixed 1/60 s step, offscreen render to a PNG, no display
// needed with SDL_VIDEODRIVER=offscreen).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/GameApp.h"

namespace engine {
class GlRenderer;
class SdlWindow;
}  // namespace engine

namespace app {
// A hidden, fixed-size window for taking pictures; prints why when it cannot open.
bool openPictureWindow(engine::SdlWindow& window, int width, int height);

// A fixed 1/60 s runtime at the best quality, drawing into a picture window: the drive-test
// and level pictures, which build their own world in it. ok() is false, with the reason
// printed, when the window or the renderer cannot start.
class PictureRun {
 public:
  PictureRun(int width, int height);
  ~PictureRun();
  bool ok() const { return renderer_ != nullptr; }
  engine::Runtime& rt() { return *rt_; }
  // Draws the world as it stands and writes it as a PNG; false, with a message, when that fails.
  bool writePng(const std::string& file);

 private:
  std::unique_ptr<engine::SdlWindow> window_;
  std::unique_ptr<engine::Runtime> rt_;
  std::unique_ptr<engine::GlRenderer> renderer_;
  int width_, height_;
};
// Exit codes: 0 fine, 2 bad arguments or data, 3 no window or OpenGL 3.3 context.
// `afterFrame`, when given, is called after every frame and ends the run by returning false
// (tests and benchmarks drive the real loop with it).
int runWindowed(const AppOptions& options, const std::function<bool(engine::Runtime&)>& afterFrame = {});
// The same, with the renderer at hand (benchmarks read its figures and time its passes).
int runWindowed(const AppOptions& options,
                const std::function<bool(engine::Runtime&, engine::GlRenderer&)>& afterFrame);
int runScreenshot(const AppOptions& options);
}  // namespace app
