// The game's window and its OpenGL 3.3 core context, made with SDL. Owned by
// the windowed runner (or a test wanting a context); works with a real display
// or SDL_VIDEODRIVER=offscreen (EGL, no display). It does not read events:
// SdlInput does, and tells the window about resizes and F11. After each swap
// it fences the frame and waits for the one two frames back, so the GL driver
// never holds more than two frames (a driver with no display to wait on would
// otherwise queue frames without bound).
#pragma once
#include <deque>
#include <string>

#include <glm/glm.hpp>

struct SDL_Window;
union SDL_Event;

namespace engine {

class SdlWindow {
 public:
  struct Options {
    std::string title = "Stuntline";
    int width = 1280, height = 720;
    bool hidden = false;  // screenshots and tests
    bool resizable = true;
    // The first start of the game's window: the largest 16:9 the display's usable area
    // (without panels and docks) holds, centred in it, instead of width x height.
    bool fitDisplay = false;
    bool vsync = true;
    std::string icon;  // PNG file the window shows as its icon; empty: the system's default
    // Hidden, fixed size, no vsync: for pictures, tests and benchmarks.
    static Options picture(int width, int height) {
      Options o;
      o.width = width;
      o.height = height;
      o.hidden = true;
      o.resizable = false;
      o.vsync = false;
      return o;
    }
  };
  // A window smaller than this makes the menus unreadable.
  static constexpr int kMinWidth = 640, kMinHeight = 360;
  struct Placement {
    int x = 0, y = 0, w = 0, h = 0;
  };
  // The largest 16:9 inside a usable area (never under the minimum), centred in it.
  static Placement firstPlacement(int x, int y, int w, int h);
  SdlWindow() = default;
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // False with `error()` saying why (no video driver, no GL 3.3 context); never throws.
  bool open(const Options& options);
  const std::string& error() const { return error_; }
  bool isOpen() const { return window_ != nullptr; }

  glm::ivec2 drawableSize() const;
  // Shown, not minimised and at least 2x2 pixels: worth drawing into.
  bool drawable() const;
  // Presents and fences the frame (see above).
  void swap();
  // The swap interval was accepted and there is a display to wait for.
  bool vsync() const { return vsync_; }
  // The display's refresh in Hz, 0 when the driver does not say.
  int refreshRate() const;
  // True once after the window was uncovered, restored, shown or resized: its picture must be drawn anew.
  bool takePictureLost();
  // Frames swapped and not yet finished by the driver (at most 2).
  int framesInFlight() const { return int(fences_.size()); }
  // False (with a warning) when the file cannot be read as an image.
  bool setIcon(const std::string& pngFile);
  void toggleFullscreen();
  bool fullscreen() const { return fullscreen_; }
  SDL_Window* handle() const { return window_; }
  std::string glDescription() const;

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  bool videoInit_ = false;
  bool vsync_ = false;
  bool pictureLost_ = false;  // set by an SDL event watch while events are pumped (main thread)
  static int watch(void* self, ::SDL_Event* e);
  std::deque<void*> fences_;  // GLsync of the frames in flight, oldest first
  std::string error_;
};

}  // namespace engine
