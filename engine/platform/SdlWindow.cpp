/*
 * Opens the window and its OpenGL context, limits how far the GPU may lag behind, and moves the
 * window between windowed, borderless and exclusive fullscreen. open() starts video when needed,
 * then creates the window, the context and the event watch in that order, since each step relies
 * on the one before. Mode and resolution changes update mode_, resolution_ and changedAt_, which
 * current() reads to produce the settings worth remembering. The event watch and those same
 * changes raise pictureLost_, and takePictureLost() hands it over once and clears it.
 */
#include "engine/platform/SdlWindow.h"

#include <algorithm>

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image.h>

#include "engine/core/Log.h"

namespace engine {

SdlWindow::~SdlWindow() {
  // The watch goes first, so SDL cannot call back with this object while the window is being torn
  // down.
  if (window_) SDL_DelEventWatch(&SdlWindow::watch, this);
  if (context_) {
    // The fences belong to the context, so they are deleted before it.
    for (void* f : fences_) glDeleteSync(static_cast<GLsync>(f));
    SDL_GL_DeleteContext(context_);
  }
  if (window_) SDL_DestroyWindow(window_);
  // Each flag is set only after its own start succeeded, so this gives back just what this object
  // took.
  if (devicesInit_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Integer arithmetic rounds down: a usable area of 1920x1040 gives a width of 1040 * 16 / 9 = 1848
// and a height of 1848 * 9 / 16 = 1039, placed 36 pixels in from the left and 0 from the top. When
// the minimum size exceeds the area, the offsets stop at 0 and the window starts at the area's
// corner.
SdlWindow::Placement SdlWindow::firstPlacement(int x, int y, int w, int h) {
  Placement p;
  p.w = std::max(kMinWidth, std::min(w, h * 16 / 9));
  p.h = std::max(kMinHeight, p.w * 9 / 16);
  p.x = x + std::max(0, (w - p.w) / 2);
  p.y = y + std::max(0, (h - p.h) / 2);
  return p;
}

bool SdlWindow::startVideo() {
  if (videoInit_) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = std::string("cannot start SDL video (") + SDL_GetError() +
             "); with no display, run with SDL_VIDEODRIVER=offscreen";
    return false;
  }
  videoInit_ = true;
  return true;
}

bool SdlWindow::startDevices() {
  if (devicesInit_) return true;
  // Controllers and sensors are optional; video alone is enough to play.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0) {
    // devicesInit_ stays false here, so a later call tries again.
    logInfo("input: no gamepads or sensors (", SDL_GetError(), ")");
    return false;
  }
  devicesInit_ = true;
  return true;
}

std::vector<DisplayArea> SdlWindow::displays() {
  std::vector<DisplayArea> out;
  // A static method has no videoInit_ to look at, so it asks SDL itself whether video is running.
  const int count = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetNumVideoDisplays() : 0;
  for (int i = 0; i < count; ++i) {
    SDL_Rect all{}, usable{};
    if (SDL_GetDisplayBounds(i, &all) != 0) continue;
    // Without a sensible usable area, the whole display stands in for it.
    if (SDL_GetDisplayUsableBounds(i, &usable) != 0 || usable.w <= 0 || usable.h <= 0) usable = all;
    out.push_back({{all.x, all.y}, {all.w, all.h}, {usable.x, usable.y}, {usable.w, usable.h}});
  }
  return out;
}

bool SdlWindow::open(const Options& o) {
  if (!startVideo()) return false;
  // SDL reads these attributes when the window and context are created, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = o.width, h = o.height;
  if (o.fitDisplay || o.remembered) {
    const int count = SDL_GetNumVideoDisplays();
    // A remembered display number past the end, as after unplugging a monitor, falls back to
    // display 0.
    const int display = o.remembered && o.remembered->display < count ? o.remembered->display : 0;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      // The first-start placement is the base; the remembered values below replace only the parts
      // they hold.
      const Placement p = firstPlacement(usable.x, usable.y, usable.w, usable.h);
      x = p.x, y = p.y, w = p.w, h = p.h;
    }
    if (const auto& r = o.remembered) {
      if (r->size) {
        w = r->size->x, h = r->size->y;
        // The computed position suited the first-start size, so a remembered size is centred anew
        // on its display unless a remembered position follows.
        x = y = int(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
      }
      if (r->position) x = r->position->x, y = r->position->y;
      if (r->maximized && o.resizable) flags |= SDL_WINDOW_MAXIMIZED;
    }
  }
  window_ = SDL_CreateWindow(o.title.c_str(), x, y, w, h, flags);
  if (window_ && o.resizable) SDL_SetWindowMinimumSize(window_, kMinWidth, kMinHeight);
  if (!window_) {
    error_ = std::string("cannot create a window with OpenGL (") + SDL_GetError() + ")";
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error_ = std::string("no OpenGL 3.3 core context on this machine (") + SDL_GetError() +
             "); the game needs OpenGL 3.3 or a Mesa driver (llvmpipe) to run";
    // Clearing window_ makes isOpen() false and keeps the destructor from destroying the window a
    // second time.
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  // epoxy reports 3.3 as 33. The test covers desktop GL only, because OpenGL ES numbers its
  // versions differently.
  if (epoxy_gl_version() < 33 && epoxy_is_desktop_gl()) {
    error_ = "the OpenGL context is older than 3.3 (" + glDescription() + ")";
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  // Vsync where the driver offers it; some (Xvfb) refuse, which is fine.
  if (SDL_GL_SetSwapInterval(o.vsync ? 1 : 0) != 0) {
    logInfo("window: vsync not available (", SDL_GetError(), ")");
  } else {
    // The offscreen driver accepts an interval but has no display to wait for.
    const char* driver = SDL_GetCurrentVideoDriver();
    vsync_ = o.vsync && !(driver && std::string(driver) == "offscreen");
  }
  SDL_DisableScreenSaver();
  // Added only once nothing below can fail the opening, so the error paths above have no watch to
  // remove.
  SDL_AddEventWatch(&SdlWindow::watch, this);
  if (!o.icon.empty()) setIcon(o.icon);
  logInfo("window: ", glDescription());
  if (o.remembered && o.remembered->mode != WindowMode::Windowed) {
    // resolution_ must be set before setMode(), which reads it to pick the fullscreen mode. The
    // window was created as a plain one, so setMode() can also note the place to return to.
    resolution_ = o.remembered->resolution;
    setMode(o.remembered->mode);
  }
  return true;
}

bool SdlWindow::setIcon(const std::string& pngFile) {
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(pngFile.c_str(), &w, &h, &channels, 4);
  if (!pixels) {
    logWarn("window: cannot read the icon \"", pngFile, "\" (", stbi_failure_reason(), ")");
    return false;
  }
  // Four channels were requested from stb_image, so a row is w * 4 bytes whatever the file holds.
  // The surface only borrows these pixels, so they are freed after it.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (s) {
    SDL_SetWindowIcon(window_, s);  // SDL copies the pixels
    SDL_FreeSurface(s);
  }
  stbi_image_free(pixels);
  return s != nullptr;
}

glm::ivec2 SdlWindow::drawableSize() const {
  int w = 0, h = 0;
  // A minimised window keeps its size on some desktops, but nothing shows and a swap there may block.
  if (window_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) SDL_GL_GetDrawableSize(window_, &w, &h);
  return {std::max(w, 0), std::max(h, 0)};
}

int SdlWindow::watch(void* self, SDL_Event* e) {
  auto* w = static_cast<SdlWindow*>(self);
  // The watch sees the events of every SDL window, so others are filtered out by id.
  if (e->type == SDL_WINDOWEVENT && w->window_ && e->window.windowID == SDL_GetWindowID(w->window_)) {
    switch (e->window.event) {
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_DISPLAY_CHANGED: w->pictureLost_ = true; break;
      default: break;
    }
  }
  // SDL ignores what a watch returns; the event still reaches the queue.
  return 1;
}

bool SdlWindow::takePictureLost() {
  bool lost = pictureLost_;
  pictureLost_ = false;
  return lost;
}

bool SdlWindow::drawable() const {
  if (!window_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))) return false;
  glm::ivec2 s = drawableSize();
  return s.x >= 2 && s.y >= 2;
}

int SdlWindow::refreshRate() const {
  if (!window_) return 0;
  SDL_DisplayMode mode{};
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return std::max(mode.refresh_rate, 0);
}

void SdlWindow::swap() {
  if (!window_) return;
  SDL_GL_SwapWindow(window_);
  fences_.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
  // The third swap makes three fences, so it waits on the first and leaves two. The oldest fence
  // is dropped even when the wait times out after one second, so the count holds.
  while (fences_.size() > 2) {
    auto oldest = static_cast<GLsync>(fences_.front());
    fences_.pop_front();
    // Bounded so a lost context cannot hang the loop; the flush bit makes the wait progress.
    glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000ull);
    glDeleteSync(oldest);
  }
}

// Exclusive fullscreen also leads back to the window, and the next toggle then goes to borderless.
void SdlWindow::toggleFullscreen() {
  setMode(mode_ == WindowMode::Windowed ? WindowMode::Borderless : WindowMode::Windowed);
}

// SDL answers with a negative number on failure, which becomes display 0.
int SdlWindow::displayIndex() const { return window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0; }

namespace {
// The display's mode nearest to `size` (the display's own when none is asked for).
bool displayMode(int display, std::optional<glm::ivec2> size, SDL_DisplayMode& out) {
  SDL_DisplayMode want{};
  if (SDL_GetDesktopDisplayMode(display, &want) != 0) return false;
  if (!size) {
    out = want;
    return true;
  }
  // Only the size is replaced, so the desktop's pixel format and refresh rate still guide the
  // search. SDL finds nothing when every mode is smaller than the size asked for.
  want.w = size->x, want.h = size->y;
  return SDL_GetClosestDisplayMode(display, &want, &out) != nullptr;
}
}  // namespace

bool SdlWindow::setMode(WindowMode m) {
  if (!window_) return false;
  if (m == mode_) return true;
  Uint32 flag = 0;
  if (m == WindowMode::Fullscreen) {
    SDL_DisplayMode dm{};
    // If no mode is found, the switch is still tried with the display mode the window already has.
    if (displayMode(displayIndex(), resolution_, dm)) SDL_SetWindowDisplayMode(window_, &dm);
    flag = SDL_WINDOW_FULLSCREEN;
  } else if (m == WindowMode::Borderless) {
    flag = SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  // Noted before the switch, while SDL still reports the plain window. A maximised window is left
  // out, or its full-screen extent would replace the size to go back to.
  if (mode_ == WindowMode::Windowed && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED)) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.z, &windowed_.w);
  }
  // From one kind of fullscreen to the other goes through the window, or the display keeps its mode.
  if (mode_ != WindowMode::Windowed && m != WindowMode::Windowed) SDL_SetWindowFullscreen(window_, 0);
  if (SDL_SetWindowFullscreen(window_, flag) != 0) {
    logWarn("window: cannot switch to ", windowModeName(m), " (", SDL_GetError(), ")");
    if (mode_ != WindowMode::Windowed && m != WindowMode::Windowed) SDL_SetWindowFullscreen(window_, 0);
    mode_ = WindowMode::Windowed;
    return false;
  }
  // Without a window manager nothing tells SDL the window is back to its old size: say it.
  if (m == WindowMode::Windowed && windowed_.z > 0) {
    // A width of 0 in windowed_ means no plain window was ever noted, and then the size is left to
    // SDL.
    SDL_SetWindowSize(window_, windowed_.z, windowed_.w);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
  mode_ = m;
  pictureLost_ = true;
  // Starts the one-second settling time during which current() does not trust the reported place
  // and size.
  changedAt_ = SDL_GetTicks64();
  return true;
}

std::vector<glm::ivec2> SdlWindow::resolutions() const {
  std::vector<glm::ivec2> out;
  if (!window_) return out;
  const int d = displayIndex();
  if (mode_ == WindowMode::Fullscreen) {
    for (int i = 0, n = SDL_GetNumDisplayModes(d); i < n; ++i) {
      SDL_DisplayMode m{};
      // A display lists the same size once per refresh rate or format, so repeats are dropped.
      if (SDL_GetDisplayMode(d, i, &m) == 0 && std::find(out.begin(), out.end(), glm::ivec2(m.w, m.h)) == out.end())
        out.emplace_back(m.w, m.h);
    }
  } else if (mode_ == WindowMode::Borderless) {
    SDL_DisplayMode m{};
    if (SDL_GetDesktopDisplayMode(d, &m) == 0) out.emplace_back(m.w, m.h);
  } else {
    // The usual 16:9 steps; a window can still be dragged to any size between them.
    static constexpr glm::ivec2 kSizes[] = {{640, 360},   {854, 480},   {960, 540},   {1024, 576},
                                            {1280, 720},  {1366, 768},  {1600, 900},  {1920, 1080},
                                            {2560, 1440}, {3200, 1800}, {3840, 2160}, {5120, 2880}};
    SDL_Rect usable{};
    // With this fallback only 640x360 passes the test below.
    if (SDL_GetDisplayUsableBounds(d, &usable) != 0) usable = {0, 0, kMinWidth, kMinHeight};
    // Both sides must fit: a usable area of 1920x1040 offers sizes up to 1600x900, since 1080 is
    // more than 1040.
    for (glm::ivec2 s : kSizes)
      if (s.x <= usable.w && s.y <= usable.h) out.push_back(s);
    if (out.empty()) out.emplace_back(kMinWidth, kMinHeight);
  }
  // Smallest area first, whichever branch filled the list.
  std::sort(out.begin(), out.end(), [](glm::ivec2 a, glm::ivec2 b) { return a.x * a.y < b.x * b.y; });
  return out;
}

glm::ivec2 SdlWindow::resolution() const {
  if (!window_) return {0, 0};
  SDL_DisplayMode m{};
  if (mode_ == WindowMode::Fullscreen && SDL_GetWindowDisplayMode(window_, &m) == 0) return {m.w, m.h};
  if (mode_ == WindowMode::Borderless && SDL_GetDesktopDisplayMode(displayIndex(), &m) == 0) return {m.w, m.h};
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

bool SdlWindow::setResolution(glm::ivec2 size) {
  if (!window_ || size.x < kMinWidth || size.y < kMinHeight) return false;
  // Borderless takes the desktop's size, so there is nothing to choose.
  if (mode_ == WindowMode::Borderless) return false;
  if (mode_ == WindowMode::Fullscreen) {
    SDL_DisplayMode dm{};
    if (!displayMode(displayIndex(), size, dm)) return false;
    // Keeps the mode actually found, which may differ from the size asked for; a later return to
    // fullscreen uses it again.
    resolution_ = glm::ivec2(dm.w, dm.h);
    SDL_SetWindowDisplayMode(window_, &dm);
    // The display takes a new mode when the window enters fullscreen.
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN);
    pictureLost_ = true;
    return true;
  }
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(window_);
  // Grown or shrunk about its centre, and kept on its display.
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &w, &h);
  SDL_Rect usable{};
  // Half the difference moves the corner: going from 1280x720 at (100, 100) to 1600x900 gives
  // (-60, 10), and on a display whose usable area starts at (0, 0) the clamp below brings x back
  // to 0.
  x += (w - size.x) / 2, y += (h - size.y) / 2;
  if (SDL_GetDisplayUsableBounds(displayIndex(), &usable) == 0) {
    // The inner max keeps the upper bound from falling under the lower one, which std::clamp
    // requires. A window larger than the area therefore lines up with its left and top edges.
    x = std::clamp(x, usable.x, std::max(usable.x, usable.x + usable.w - size.x));
    y = std::clamp(y, usable.y, std::max(usable.y, usable.y + usable.h - size.y));
  }
  SDL_SetWindowSize(window_, size.x, size.y);
  SDL_SetWindowPosition(window_, x, y);
  pictureLost_ = true;
  changedAt_ = SDL_GetTicks64();
  return true;
}

WindowSettings SdlWindow::current(const WindowSettings& last) const {
  // Starting from `last` means each early return below keeps the older values for whatever it has
  // not yet replaced.
  WindowSettings s = last;
  if (!window_) return s;
  s.mode = mode_;
  s.display = displayIndex();
  s.resolution = resolution_;
  const Uint32 f = SDL_GetWindowFlags(window_);
  if (mode_ != WindowMode::Windowed || (f & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))) return s;
  // Leaving fullscreen, the window gets its old size back only after a few round trips with the desktop.
  if (SDL_GetTicks64() - changedAt_ < 1000 && changedAt_ != 0) return s;
  s.maximized = f & SDL_WINDOW_MAXIMIZED;
  // The place and size stay those of `last`, so the plain window's rectangle is not overwritten by
  // the maximised one.
  if (s.maximized) return s;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &w, &h);
  s.position = glm::ivec2(x, y);
  s.size = glm::ivec2(w, h);
  return s;
}

std::string SdlWindow::glDescription() const {
  if (!context_) return "no context";
  auto str = [](GLenum e) {
    // glGetString gives null on an error, such as no current context, and a std::string must not
    // be built from null.
    const auto* s = reinterpret_cast<const char*>(glGetString(e));
    return std::string(s ? s : "?");
  };
  return str(GL_VERSION) + " / " + str(GL_RENDERER);
}

}  // namespace engine
