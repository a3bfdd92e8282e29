// The game's window and its OpenGL 3.3 core context, made with SDL. Owned by
// the windowed runner (or a test wanting a context); works with a real display
// or SDL_VIDEODRIVER=offscreen (EGL, no display). It does not read events:
// SdlInput does, and tells the window about resizes and F11. After each swap
// it fences the frame and waits for the one two frames back, so the GL driver
// never holds more than two frames (a driver with no display to wait on would
// otherwise queue frames without bound).
#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/platform/WindowControl.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class SdlWindow : public WindowControl {
 public:
  struct Options {
    std::string title = "Stuntline";
    int width = 1280, height = 720;
    bool hidden = false;  // screenshots and tests
    bool resizable = true;
    // The first start of the game's window: the largest 16:9 the display's usable area
    // (without panels and docks) holds, centred in it, instead of width x height.
    bool fitDisplay = false;
    // Where and how the player last had it (MachineSettings, already fitted to the displays):
    // its display, place, size and mode; what it leaves out is as on a first start.
    std::optional<WindowSettings> remembered;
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
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // False with `error()` saying why (no video driver, no GL 3.3 context); never throws.
  bool open(const Options& options);
  // SDL's video, so the displays can be read before the window opens; open() does it too.
  bool startVideo();
  // Gamepads and sensors, which no first frame needs: a runner starts them once it is on screen.
  // Optional (false when SDL has none here); calling it again does nothing.
  bool startDevices();
  // The connected displays, the primary first (empty before startVideo or with no display).
  static std::vector<DisplayArea> displays();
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
  // F11: between the window and a borderless one over the whole display.
  void toggleFullscreen();
  bool fullscreen() const { return mode_ != WindowMode::Windowed; }
  WindowMode mode() const override { return mode_; }
  bool setMode(WindowMode mode) override;
  std::vector<glm::ivec2> resolutions() const override;
  glm::ivec2 resolution() const override;
  bool setResolution(glm::ivec2 size) override;
  // The window as it stands, for remembering: the place and size only while it is a plain
  // window (neither maximised, minimised nor fullscreen) and has settled after a change of
  // mode, else those of `last`.
  WindowSettings current(const WindowSettings& last) const;
  SDL_Window* handle() const { return window_; }
  std::string glDescription() const;

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  WindowMode mode_ = WindowMode::Windowed;
  std::optional<glm::ivec2> resolution_;  // fullscreen's chosen mode; none: the display's own
  int displayIndex() const;
  // SDL_GetTicks64 of the last mode or resolution change: the desktop takes a moment to settle.
  unsigned long long changedAt_ = 0;
  glm::ivec4 windowed_{0};  // place and size before fullscreen, given back on the way out
  bool videoInit_ = false;
  bool devicesInit_ = false;
  bool vsync_ = false;
  bool pictureLost_ = false;  // set by an SDL event watch while events are pumped (main thread)
  static int watch(void* self, ::SDL_Event* e);
  std::deque<void*> fences_;  // GLsync of the frames in flight, oldest first
  std::string error_;
};

}  // namespace engine
