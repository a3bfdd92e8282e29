#include "engine/platform/SdlWindow.h"

#include <algorithm>

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image.h>

#include "engine/core/Log.h"

namespace engine {

SdlWindow::~SdlWindow() {
  if (window_) SDL_DelEventWatch(&SdlWindow::watch, this);
  if (context_) {
    for (void* f : fences_) glDeleteSync(static_cast<GLsync>(f));
    SDL_GL_DeleteContext(context_);
  }
  if (window_) SDL_DestroyWindow(window_);
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
}

SdlWindow::Placement SdlWindow::firstPlacement(int x, int y, int w, int h) {
  Placement p;
  p.w = std::max(kMinWidth, std::min(w, h * 16 / 9));
  p.h = std::max(kMinHeight, p.w * 9 / 16);
  p.x = x + std::max(0, (w - p.w) / 2);
  p.y = y + std::max(0, (h - p.h) / 2);
  return p;
}

bool SdlWindow::open(const Options& o) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0) {
    // Controllers and sensors are optional; video alone is enough to play.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error_ = std::string("cannot start SDL video (") + SDL_GetError() +
               "); with no display, run with SDL_VIDEODRIVER=offscreen";
      return false;
    }
  }
  videoInit_ = true;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = o.width, h = o.height;
  SDL_Rect usable;
  if (o.fitDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    const Placement p = firstPlacement(usable.x, usable.y, usable.w, usable.h);
    x = p.x, y = p.y, w = p.w, h = p.h;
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
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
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
  SDL_AddEventWatch(&SdlWindow::watch, this);
  if (!o.icon.empty()) setIcon(o.icon);
  logInfo("window: ", glDescription());
  return true;
}

bool SdlWindow::setIcon(const std::string& pngFile) {
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(pngFile.c_str(), &w, &h, &channels, 4);
  if (!pixels) {
    logWarn("window: cannot read the icon \"", pngFile, "\" (", stbi_failure_reason(), ")");
    return false;
  }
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
  while (fences_.size() > 2) {
    auto oldest = static_cast<GLsync>(fences_.front());
    fences_.pop_front();
    // Bounded so a lost context cannot hang the loop; the flush bit makes the wait progress.
    glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000ull);
    glDeleteSync(oldest);
  }
}

void SdlWindow::toggleFullscreen() {
  if (!window_) return;
  fullscreen_ = !fullscreen_;
  if (SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    logWarn("window: fullscreen switch failed (", SDL_GetError(), ")");
    fullscreen_ = !fullscreen_;
  }
}

std::string SdlWindow::glDescription() const {
  if (!context_) return "no context";
  auto str = [](GLenum e) {
    const auto* s = reinterpret_cast<const char*>(glGetString(e));
    return std::string(s ? s : "?");
  };
  return str(GL_VERSION) + " / " + str(GL_RENDERER);
}

}  // namespace engine
