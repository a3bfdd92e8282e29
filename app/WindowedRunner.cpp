#include "app/WindowedRunner.h"

#include <malloc.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <future>
#include <iostream>
#include <optional>

#include "app/Places.h"
#include "app/Script.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/io/PngWrite.h"
#include "engine/platform/ChoiceBox.h"
#include "engine/platform/MachineSettings.h"
#include "engine/platform/SdlInput.h"
#include "engine/platform/SdlWindow.h"
#include "engine/platform/WindowControl.h"
#include "engine/render/FramePacer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/private/GlRenderer.h"
#include "engine/ui/UiPainter.h"
#include "game/state/AssetFolder.h"

namespace app {
namespace {

// The app as `make` builds it; the window asks what to do when another copy holds the save, other
// runs stop with the reason.
std::unique_ptr<GameApp> takeApp(const std::function<std::unique_ptr<GameApp>()>& make, const AppOptions& options,
                                 bool askWhenInUse) {
  try {
    return make();
  } catch (const SaveInUse& e) {
    std::cerr << "stuntline: " << e.what() << "\n";
    if (!askWhenInUse) return nullptr;
    std::string text = e.what();
    text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    const int choice =
        engine::askChoice("Stuntline", text + ".\n\nThis copy can quit, or play on the save without saving anything.",
                          {"Quit", "Play without saving"});
    if (choice != 1) return nullptr;
    AppOptions readOnly = options;
    readOnly.saveReadOnly = true;
    return takeApp([&] { return std::make_unique<GameApp>(readOnly, std::make_unique<engine::RealClock>()); }, readOnly,
                   false);
  } catch (const std::exception& e) {  // bad settings file or start scene
    std::cerr << "stuntline: " << e.what() << "\n";
    return nullptr;
  }
}

std::unique_ptr<GameApp> makeApp(const AppOptions& options, std::unique_ptr<engine::Clock> clock) {
  return takeApp([&] { return std::make_unique<GameApp>(options, std::move(clock)); }, options, false);
}

// Baked fonts are a cache of the machine's; a run that keeps nothing on disk bakes them each time.
std::filesystem::path glyphCacheDir(const AppOptions& options) {
  if (options.memoryStore) return {};
  return cacheDir();
}

// The faces shipped in the run's asset folder, with their glyphs baked beside them (installed) or in
// this build's tree.
engine::UiFonts fontsOf(const AppOptions& options) {
  engine::UiFonts fonts =
      engine::UiFonts::in((options.assetDir.empty() ? game::assetFolder() : options.assetDir) / "fonts");
  fonts.baked.push_back(STUNTLINE_BAKED_GLYPHS);
  return fonts;
}

// Fonts and sprites need no GL: they are made on a worker while the window and its context open.
std::future<std::unique_ptr<engine::UiPainter>> preparePainter(const AppOptions& options) {
  GameApp::prepareClips();
  return std::async(std::launch::async, [dir = glyphCacheDir(options), fonts = fontsOf(options)] {
    return std::make_unique<engine::UiPainter>(dir, fonts);
  });
}

// F12: the window's picture as it stands, into the pictures folder (Places.h).
void takeScreenshot(engine::Runtime& rt, engine::GlRenderer& renderer, glm::ivec2 size, const AppOptions& options) {
  const auto file =
      screenshotFile(options.dataDir.empty() ? GameApp::defaultDataDir() : options.dataDir, std::time(nullptr));
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::vector<std::uint8_t> pixels;
  if (size.x > 0 && size.y > 0 && renderer.renderToImage(rt, size, pixels) &&
      engine::writePng(file.string(), size, pixels))
    engine::logInfo("screenshot: wrote ", file.string());
  else
    engine::logWarn("screenshot: could not write ", file.string());
}

// Opens where the player left it, unless --size asks for a one-off (then nothing of the window is
// remembered either).
bool openGameWindow(engine::SdlWindow& window, const AppOptions& options, bool remember) {
  engine::SdlWindow::Options wo;
  wo.width = options.width;
  wo.height = options.height;
  wo.fitDisplay = !options.sizeGiven;
  // The icon the desktop entry names, from the same set.
  wo.icon = ((options.assetDir.empty() ? game::assetFolder() : options.assetDir) / "icons/stuntline-128.png").string();
  if (remember && window.startVideo()) {
    options.machine->fitWindow(engine::SdlWindow::displays(),
                               {engine::SdlWindow::kMinWidth, engine::SdlWindow::kMinHeight});
    wo.remembered = options.machine->window;
  }
  if (window.open(wo)) return true;
  std::cerr << "stuntline: " << window.error() << "\n";
  return false;
}

// Moves and resizes are kept once the window has been still for a moment, and at the end.
class WindowMemory {
 public:
  WindowMemory(engine::SdlWindow& window, engine::MachineSettings& machine, bool remember)
      : window_(window), machine_(machine), remember_(remember) {}
  void operator()(bool now) {
    if (!remember_) return;
    const engine::WindowSettings seen = window_.current(machine_.window);
    if (seen != machine_.window) {
      machine_.window = seen;
      rememberedAt_ = std::chrono::steady_clock::now();
      unsaved_ = true;
    }
    if (unsaved_ && (now || std::chrono::steady_clock::now() - rememberedAt_ > std::chrono::milliseconds(500))) {
      machine_.save();
      unsaved_ = false;
    }
  }

 private:
  engine::SdlWindow& window_;
  engine::MachineSettings& machine_;
  bool remember_;
  std::chrono::steady_clock::time_point rememberedAt_ = std::chrono::steady_clock::now();
  bool unsaved_ = false;
};

// The cap follows the display (and the display the window is on) unless the player set one:
// --fps-cap, else the machine's settings (which the settings panel may change while playing).
struct Pacing {
  Pacing(const AppOptions& o, engine::SdlWindow& w, engine::MachineSettings& m, engine::GlRenderer& r)
      : options(o), window(w), machine(m), renderer(r) {}
  const AppOptions& options;
  engine::SdlWindow& window;
  engine::MachineSettings& machine;
  engine::GlRenderer& renderer;
  engine::FramePacer pacer;
  int refresh = -1;
  double cap = -1;

  static double displayRate(int hz) {
    return engine::FramePacer::validRate(hz) ? double(hz) : engine::FramePacer::kDefaultHz;
  }
  // The 3D pass's budget: a frame at the cap (never tighter than 60 fps), with a margin for the UI and the swap.
  float budget() const { return options.fullFrames ? 0.0f : float(std::max(pacer.period(), 1.0 / 60.0) * 900.0); }
  void operator()() {
    const double want = options.fpsCap > 0 ? options.fpsCap : machine.fpsCap;
    const int now = window.refreshRate();
    if (want == cap && (want > 0 || now == refresh)) return;
    cap = want, refresh = now;
    pacer.setRate(cap > 0 ? cap : displayRate(refresh));
    pacer.setVsync(window.vsync() && cap <= 0);
    renderer.setFrameBudget(budget());
  }
};

// What one pass of the window's loop works with.
struct WindowLoop {
  GameApp& app;
  engine::SdlWindow& window;
  engine::GlRenderer& renderer;
  engine::SdlInput& input;
  Pacing& pace;
  WindowMemory& rememberWindow;
  bool& presented;
};

void playUntilQuit(const WindowLoop& w, const std::function<bool(engine::Runtime&, engine::GlRenderer&)>& afterFrame) {
  engine::Runtime& rt = w.app.runtime();
  const AppOptions& options = w.pace.options;
  bool soundOpen = false;
  while (!rt.quitRequested()) {
    w.presented = false;
    auto begun = std::chrono::steady_clock::now();
    const int frames = options.framesPerPicture ? std::max(0, options.framesPerPicture(rt)) : 1;
    for (int k = 0; k < frames; ++k) {
      if (options.beforeFrame) options.beforeFrame(rt);
      w.renderer.drawEveryFrame = k + 1 == frames;  // of several frames for one picture only the last is drawn
      rt.tick();
    }
    w.renderer.drawEveryFrame = true;
    if (frames == 0) {  // the picture stands (a paused replay): the window's events and drawing go on
      w.input.pollEvents(rt);
      w.renderer.render(rt);
    }
    if (auto* in = rt.service<engine::Input>(); in && in->keyDown("F12"))
      takeScreenshot(rt, w.renderer, w.window.drawableSize(), w.app.options());
    if (w.presented)
      w.renderer.reportFrameWork(
          std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - begun).count());
    w.pace();
    w.rememberWindow(false);
    // Hidden, the game keeps ticking on the real clock at a slow rate; an unchanged picture is not
    // presented again, and the cap paces that frame.
    w.pace.pacer.endFrame(!w.window.drawable(), w.presented);
    if (afterFrame && !afterFrame(rt, w.renderer)) break;
    // The splash is on screen: now the sound card, whose drivers may take a while to answer, and
    // the gamepads and sensors.
    if (!soundOpen) {
      w.app.openSoundCard();
      w.input.startDevices(rt);
      soundOpen = true;
    }
  }
}

}  // namespace

int runWindowed(const AppOptions& options, const std::function<bool(engine::Runtime&)>& afterFrame) {
  if (!afterFrame) return runWindowed(options, std::function<bool(engine::Runtime&, engine::GlRenderer&)>{});
  return runWindowed(options, [&](engine::Runtime& rt, engine::GlRenderer&) { return afterFrame(rt); });
}

int runWindowed(const AppOptions& options,
                const std::function<bool(engine::Runtime&, engine::GlRenderer&)>& afterFrame) {
  // The driver's raster threads and our workers would each get a heap of their own, each keeping
  // its high-water mark; two are plenty for how little they allocate once a scene is built.
  mallopt(M_ARENA_MAX, 2);
  auto painter = preparePainter(options);
  // The app (its settings, save and services) is made on a worker while the window opens; a save
  // held by another copy is asked about once the window is there.
  auto appJob = std::async(std::launch::async, [&options] {
    return std::make_unique<GameApp>(options, std::make_unique<engine::RealClock>());
  });
  engine::SdlWindow window;
  const bool remember = options.machine && !options.sizeGiven;
  if (!openGameWindow(window, options, remember)) return 3;
  auto app = takeApp([&] { return appJob.get(); }, options, true);
  if (!app) return 2;
  engine::Runtime& rt = app->runtime();
  // The settings panel's window mode and resolution act on this window at once.
  rt.setService<engine::WindowControl>(std::shared_ptr<engine::WindowControl>(&window, [](engine::WindowControl*) {}));
  engine::MachineSettings& machine = *rt.service<engine::MachineSettings>();
  WindowMemory rememberWindow(window, machine, remember);
  // Both before start(): the first scene's objects join the render registry as they are made.
  engine::GlRenderer renderer(rt, painter.get());
  if (!renderer.ok()) {
    std::cerr << "stuntline: the renderer could not start on " << window.glDescription() << "\n";
    return 3;
  }
  engine::SdlInput input(rt, window);
  // Hidden, minimised or shrunk to a pixel: nothing worth drawing, and no swap that may block.
  renderer.drawableSize = [&] { return window.drawable() ? window.drawableSize() : glm::ivec2(0); };
  bool presented = false, shown = false;
  renderer.present = [&] {
    window.swap();
    presented = true;
    if (!shown) engine::logInfo("window: first frame on screen (\"", rt.activeSceneName(), "\")");
    shown = true;
  };
  renderer.frameLost = [&] { return window.takePictureLost(); };
  Pacing pace(options, window, machine, renderer);
  pace();
  renderer.reuseFrames = !options.fullFrames;
  rt.addSubsystem(&input);
  rt.addSubsystem(&renderer);
  // The start's frame only loads the first scene: drawing and presenting its empty picture would
  // hold back the first real one by a whole frame and a swap.
  renderer.drawEveryFrame = false;
  if (!app->start()) {
    std::cerr << "stuntline: unknown start scene \"" << options.startScene << "\"\n";
    return 2;
  }
  renderer.drawEveryFrame = true;
  playUntilQuit({*app, window, renderer, input, pace, rememberWindow, presented}, afterFrame);
  rememberWindow(true);
  machine.save();
  app->shutdown();
  rt.removeSubsystem(&renderer);
  rt.removeSubsystem(&input);
  return 0;
}

bool openPictureWindow(engine::SdlWindow& window, int width, int height) {
  if (window.open(engine::SdlWindow::Options::picture(width, height))) return true;
  std::cerr << "stuntline: " << window.error() << "\n";
  return false;
}

PictureRun::PictureRun(int width, int height)
    : window_(std::make_unique<engine::SdlWindow>()), width_(width), height_(height) {
  if (!openPictureWindow(*window_, width, height)) return;
  rt_ = std::make_unique<engine::Runtime>(std::make_unique<engine::FixedClock>(1.0 / 60.0));
  rt_->setService(std::make_shared<engine::QualitySettings>());
  rt_->service<engine::QualitySettings>()->setLevel(5);
  auto renderer = std::make_unique<engine::GlRenderer>(
      *rt_, std::make_unique<engine::UiPainter>(std::filesystem::path{}, fontsOf(AppOptions{})));
  if (!renderer->ok()) {
    std::cerr << "stuntline: the renderer could not start on " << window_->glDescription() << "\n";
    return;
  }
  // Frames only advance effects; the one picture is drawn at the end.
  renderer->drawEveryFrame = false;
  renderer_ = std::move(renderer);
  rt_->addSubsystem(renderer_.get());
}

PictureRun::~PictureRun() {
  if (renderer_) rt_->removeSubsystem(renderer_.get());
}

bool PictureRun::writePng(const std::string& file) {
  std::vector<std::uint8_t> pixels;
  const glm::ivec2 size{width_, height_};
  if (renderer_->renderToImage(*rt_, size, pixels) && engine::writePng(file, size, pixels)) return true;
  std::cerr << "stuntline: screenshot \"" << file << "\" failed\n";
  return false;
}

int runScreenshot(const AppOptions& options) {
  // A script can walk to the view to be pictured (e.g. press "Play" for the garage).
  std::optional<Script> script;
  if (!Script::loadOption(options.script, script, {float(options.width), float(options.height)})) return 2;
  engine::SdlWindow window;
  if (!openPictureWindow(window, options.width, options.height)) return 3;
  // A fixed 1/60 s step whatever --step says: the same command gives the same picture.
  // No sound card or browser either: a picture is a headless run that draws.
  AppOptions quiet = options;
  quiet.headless = true;
  auto app = makeApp(quiet, std::make_unique<engine::FixedClock>(1.0 / 60.0));
  if (!app) return 2;
  engine::Runtime& rt = app->runtime();
  engine::GlRenderer renderer(
      rt, std::make_unique<engine::UiPainter>(glyphCacheDir(app->options()), fontsOf(app->options())));
  if (!renderer.ok()) {
    std::cerr << "stuntline: the renderer could not start on " << window.glDescription() << "\n";
    return 3;
  }
  // Frames only advance effects; the one picture is drawn at the end.
  renderer.drawEveryFrame = false;
  rt.addSubsystem(&renderer);
  if (!app->start()) {
    std::cerr << "stuntline: unknown start scene \"" << options.startScene << "\"\n";
    return 2;
  }
  double end = rt.time().unscaledTime + options.after;
  while (rt.time().unscaledTime + 1e-9 < end && !rt.quitRequested() && rt.sceneRefusal().empty()) {
    if (script) script->runDue(rt);
    if (script && script->aborted()) {
      std::cerr << "stuntline: " << script->abortReason() << "\n";
      return 2;
    }
    rt.tick();
  }
  if (!rt.sceneRefusal().empty()) {
    // A picture of a scene that was not built is not the picture asked for (the refusal is logged).
    rt.removeSubsystem(&renderer);
    app->shutdown();
    return 2;
  }
  std::vector<std::uint8_t> pixels;
  glm::ivec2 size{options.width, options.height};
  bool ok = renderer.renderToImage(rt, size, pixels) && engine::writePng(options.screenshot, size, pixels);
  rt.removeSubsystem(&renderer);
  app->shutdown();
  if (!ok) {
    std::cerr << "stuntline: screenshot \"" << options.screenshot << "\" failed\n";
    return 2;
  }
  engine::logInfo("screenshot: wrote ", options.screenshot, " (", size.x, "x", size.y, ", scene \"",
                  rt.activeSceneName(), "\" after ", options.after, " s)");
  return 0;
}

}  // namespace app
