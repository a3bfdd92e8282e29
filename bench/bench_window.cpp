// The game in its real window, measured next to the machine's own limit in the
// same run: the window doing nothing but clear and present, and a fixed
// reference scene. Then the main menu and the garage at quality presets 0-5
// uncapped (the menu also with its unchanged 3D picture reused, as a player has
// it), the idle menu at the default cap, the first GT level's shipped replay raced
// from the end of its intro at every preset at 1280x720 and 1920x1080,
// and the test course. Prints CPU per frame (all threads), fps, median, p99 and
// max frame time, peak memory, and the ratio of each to the limits; also the
// time from the game binary's start to its first frame on screen. Nothing is asserted.
// Arguments pick parts: startup memory menu garage level (race and test course)
// race (both sizes) race720. BENCH_REPLAY=stunt-05 races that shipped replay, BENCH_PRESETS=35 races only those
// presets, BENCH_SHOTS=DIR keeps each race row's last frame as a picture there, BENCH_FRAMES=DIR each race frame's
// times, BENCH_GAME=FILE starts that game binary instead of this build's (to compare two
// builds' start). On a shared machine, take
// rounds and compare the ratios to the clear-and-present limit (cpu/raw, fps/raw).
// Run under a virtual X server (xvfb-run -s "-screen 0 1920x1080x24") or with
// SDL_VIDEODRIVER=offscreen (the default when there is no DISPLAY).
// Named only: effects, the car's effects at the default preset (window/EffectsRows.cpp).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "app/ReplayCommand.h"
#include "app/WindowedRunner.h"
#include "bench/window/WindowBench.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/io/PngWrite.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/private/GlRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/Autopilot.h"
#include "engine/vehicle/CarFactory.h"
#include "engine/vehicle/CarSpec.h"
#include "engine/vehicle/ChaseCamera.h"
#include "engine/vehicle/TestCourse.h"
#include "game/replay/FrameClock.h"
#include "game/replay/ReplayPlayer.h"

using namespace engine;
using namespace benchwindow;

namespace {

constexpr int kWarmup = 30, kFrames = 180, kSettle = 20, kRaceFrames = 300;
// A new preset makes its shader variants and targets in its first frames: measured after that.
constexpr int kSettleTrial = kSettle + GlRenderer::kSettleFrames;

double cpuNow() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Peak memory since the last reset (Linux lets a process reset its own high-water mark).
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
long peakMb() { return statusKb("VmHWM:") / 1024; }

struct Figures {
  double fps = 0, median = 0, p99 = 0, max = 0, cpuMs = 0, cpuShare = 0;
  long peak = 0;
};

// Frame times, CPU and peak memory over one stretch of frames.
class Meter {
 public:
  void start() {
    resetPeak();
    ms_.clear();
    wall0_ = last_ = wallNow();
    cpu0_ = cpuNow();
  }
  void frame() {
    double t = wallNow();
    ms_.push_back((t - last_) * 1000.0);
    last_ = t;
  }
  std::size_t frames() const { return ms_.size(); }
  Figures finish() const {
    Figures f;
    if (ms_.empty()) return f;
    std::vector<double> s = ms_;
    std::sort(s.begin(), s.end());
    double wall = last_ - wall0_, cpu = cpuNow() - cpu0_;
    f.fps = double(s.size()) / wall;
    f.median = s[s.size() / 2];
    f.p99 = s[std::min(s.size() - 1, s.size() * 99 / 100)];
    f.max = s.back();
    f.cpuMs = cpu * 1000.0 / double(s.size());
    f.cpuShare = cpu / wall;
    f.peak = peakMb();
    return f;
  }

 private:
  std::vector<double> ms_;
  double wall0_ = 0, last_ = 0, cpu0_ = 0;
};

void passes(Runtime& rt, GlRenderer& renderer);

struct Limits {
  Figures raw, reference;
};

// CPU per frame first: all threads of the process (the software rasteriser's too), steady under a
// loaded machine where fps is not. cpu/raw and fps/raw set it against the clear-and-present limit.
void header() {
  std::printf("%-26s %8s %7s %8s %8s %8s %7s %6s %8s %8s %8s\n", "", "cpu/fr", "fps", "median", "p99", "max", "cores",
              "peak", "cpu/raw", "fps/raw", "ms/ref");
}

void row(const std::string& name, const Figures& f, const Limits* l) {
  std::printf("%-26s %6.2fms %7.1f %6.2fms %6.2fms %6.2fms %7.2f %4ldMB", name.c_str(), f.cpuMs, f.fps, f.median, f.p99,
              f.max, f.cpuShare, f.peak);
  if (l && l->raw.cpuMs > 0) std::printf(" %8.2f", f.cpuMs / l->raw.cpuMs);
  if (l && l->raw.fps > 0) std::printf(" %8.3f", f.fps / l->raw.fps);
  if (l && l->reference.median > 0) std::printf(" %8.2f", f.median / l->reference.median);
  std::printf("\n");
  std::fflush(stdout);
}

SdlWindow::Options gameWindow() {
  SdlWindow::Options o;
  o.width = kWidth;
  o.height = kHeight;
  o.vsync = false;  // the limit of the machine, not of the display
  return o;
}

// A window doing nothing but clear and present.
Figures rawLimit(SdlWindow& w) {
  Meter m;
  for (int i = 0; i < kWarmup + 600; ++i) {
    if (i == kWarmup) m.start();
    glm::ivec2 s = w.drawableSize();
    glViewport(0, 0, s.x, s.y);
    glClearColor(0.1f, 0.2f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    w.swap();
    if (i >= kWarmup) m.frame();
  }
  return m.finish();
}

Figures rawLimit() {
  SdlWindow w;
  if (!w.open(gameWindow())) {
    std::fprintf(stderr, "bench_window: %s\n", w.error().c_str());
    std::exit(1);
  }
  return rawLimit(w);
}

// A fixed scene that does not change with the game: lit boxes and cylinders on a
// textured plane under a sky with a shadow, and 60 widgets, at preset 3.
Figures referenceScene(bool printPasses = false) {
  SdlWindow w;
  if (!w.open(gameWindow())) std::exit(1);
  Runtime rt;
  rt.setService(std::make_shared<QualitySettings>());
  GlRenderer renderer(rt);
  renderer.drawableSize = [&] { return w.drawableSize(); };
  renderer.present = [&] { w.swap(); };
  renderer.reuseFrames = false;  // a still scene, drawn in full every frame: the fixed cost
  rt.addSubsystem(&renderer);
  GameObject& cam = rt.createObject("Camera");
  cam.addComponent<Camera>();
  cam.transform().localPosition = {0, 10, -30};
  cam.transform().setLocalEulerDegrees({18, 0, 0});
  GameObject& sun = rt.createObject("Sun");
  sun.addComponent<DirectionalLight>();
  sun.transform().setLocalEulerDegrees({50, 30, 0});
  Material ground;
  ground.texture = "asphalt";
  rt.createObject("Ground").addComponent<MeshRenderer>(makePlane(300, 300), ground);
  MeshRef box = makeBox({2, 2, 2}), cyl = makeCylinder(0.6f, 3, 24);
  for (int i = 0; i < 200; ++i) {
    Material m;
    m.color = {0.3f + 0.07f * float(i % 10), 0.5f, 0.8f - 0.05f * float(i % 10)};
    GameObject& o = rt.createObject("Prop");
    o.addComponent<MeshRenderer>(i % 2 ? box : cyl, m);
    o.transform().localPosition = {float((i % 20) - 10) * 5.0f, 1, float(i / 20) * 8.0f};
  }
  GameObject& canvas = rt.createObject("Canvas");
  canvas.addComponent<Canvas>();
  for (int i = 0; i < 60; ++i) {
    GameObject& o = rt.createObject("W", &canvas.transform());
    o.addComponent<RectTransform>().at({0, 0}, {60.0f + float(i % 15) * 80.0f, 60.0f + float(i / 15) * 80.0f},
                                       {64, 64});
    if (i % 3 == 0) {
      auto& t = o.addComponent<Text>();
      t.text = "Ref " + std::to_string(i);
      t.fontSize = 20;
    } else {
      o.addComponent<Image>().sprite = i % 2 ? "star" : "rounded";
    }
  }
  Meter m;
  for (int i = 0; i < kWarmup + kFrames; ++i) {
    if (i == kWarmup) m.start();
    rt.tick();
    if (i >= kWarmup) m.frame();
  }
  Figures f = m.finish();
  if (printPasses) passes(rt, renderer);
  rt.removeSubsystem(&renderer);
  return f;
}

// Where a frame goes: each pass waited for in turn (so the sum exceeds an overlapped frame).
void passes(Runtime& rt, GlRenderer& renderer) {
  renderer.profilePasses = true;
  double sums[6] = {}, shadowFrames = 0;
  const int n = 60;
  for (int i = 0; i < n; ++i) {
    rt.tick();
    const FrameStats& s = renderer.stats();
    double v[6] = {s.shadowMs, s.worldMs, s.effectsMs, s.blitMs, s.uiMs, s.paintMs};
    for (int k = 0; k < 6; ++k) sums[k] += v[k];
    shadowFrames += s.shadowDrawn ? 1 : 0;
  }
  renderer.profilePasses = false;
  std::printf(
      "%26s ui paint %.2f  shadow %.2f (drawn %.0f%% of frames)  world %.2f  effects %.2f  blit %.2f  ui %.2f ms; %d "
      "draws, %ld tris\n",
      "passes:", sums[5] / n, sums[0] / n, 100 * shadowFrames / n, sums[1] / n, sums[2] / n, sums[3] / n, sums[4] / n,
      renderer.stats().drawCalls, renderer.stats().triangles);
}

// The real game loop in its window: `prepare` walks to the view, then each preset is measured.
// Full frames: each frame drawn in full; otherwise as a player has it, an unchanged 3D picture reused.
void gameScene(const char* label, const char* scene, bool garage, const Limits& limits, bool fullFrames = true) {
  app::AppOptions o;
  o.memoryStore = true;
  o.startScene = scene;
  o.width = kWidth;
  o.height = kHeight;
  o.fpsCap = 1000;  // uncapped in effect: the figures are the cost of a frame
  o.fullFrames = fullFrames;
  int frame = 0, preset = -1, settle = 0;
  Meter m;
  double walkUntil = -1;
  app::runWindowed(o, [&](Runtime& rt, GlRenderer& renderer) {
    ++frame;
    // Reused, the debug overlay's figures change the UI every frame over the still 3D picture.
    renderer.overlay = !fullFrames;
    if (walkUntil < 0) {
      // Past the first-launch hint and into the garage when asked.
      pressIfActive(rt, "TutOk0");
      if (garage && frame > 20 && pressIfActive(rt, "Play")) walkUntil = rt.time().unscaledTime + 1.5;
      if (!garage && frame > 20) walkUntil = rt.time().unscaledTime + 0.5;
      return true;
    }
    if (rt.time().unscaledTime < walkUntil) return true;
    // A few frames at each new preset first: its shader variants and targets are made then.
    if (settle > 0 && --settle == 0) m.start();
    if (settle > 0) return true;
    if (preset >= 0) {
      m.frame();
      if (m.frames() < std::size_t(kFrames)) return true;
      row(std::string(label) + " preset " + std::to_string(preset), m.finish(), &limits);
      passes(rt, renderer);
    }
    if (++preset > 5) return false;
    rt.service<QualitySettings>()->setLevel(preset);
    settle = kSettleTrial;
    return true;
  });
}

// The idle main menu at the default cap (the display's refresh, or 60 fps): what a player's machine pays.
void idleMenuCapped(const Limits& limits) {
  app::AppOptions o;
  o.memoryStore = true;
  o.startScene = "Main";
  o.width = kWidth;
  o.height = kHeight;
  int frame = 0;
  Meter m;
  app::runWindowed(o, [&](Runtime& rt) {
    pressIfActive(rt, "TutOk0");
    if (++frame == 60) m.start();
    if (frame > 60) m.frame();
    return m.frames() < 240 || frame <= 60;
  });
  row("menu idle, capped", m.finish(), &limits);
}

// The test course driven by the autopilot on a fixed 1/60 s step, so every preset draws the very same frames.
// With a budget, the 3D pass scales to hold it, as the windowed game does.
void driveOnce(const std::vector<CarSpec>& specs, int preset, float budgetMs, const Limits& limits) {
  SdlWindow w;
  if (!w.open(gameWindow())) std::exit(1);
  Runtime rt(std::make_unique<FixedClock>(1.0 / 60.0));
  rt.setService(std::make_shared<QualitySettings>());
  rt.service<QualitySettings>()->setLevel(preset);
  GlRenderer renderer(rt);
  renderer.drawableSize = [&] { return w.drawableSize(); };
  renderer.present = [&] { w.swap(); };
  renderer.setFrameBudget(budgetMs);
  rt.addSubsystem(&renderer);
  PhysicsWorld::install(rt);
  TestCourse course = buildTestCourse(rt);
  GameObject& car = buildCar(rt, specs[0]);
  car.transform().setPosition(course.start);
  car.transform().setRotation(course.startRotation);
  car.addComponent<Autopilot>().route = course.route;
  auto& camObj = rt.createObject("ChaseCamera");
  camObj.addComponent<Camera>().fieldOfView = 60.0f;
  camObj.addComponent<ChaseCamera>().setTarget(&car);
  Meter m;
  double scaleSum = 0;
  for (int i = 0; i < kWarmup + 360; ++i) {
    if (i == kWarmup) m.start();
    double t0 = wallNow();
    rt.tick();
    renderer.reportFrameWork(float((wallNow() - t0) * 1000.0));
    if (i >= kWarmup) {
      m.frame();
      scaleSum += renderer.stats().sceneScale;
    }
  }
  char name[96];
  if (budgetMs > 0)
    std::snprintf(name, sizeof name, "level p%d, %.0f ms budget", preset, budgetMs);
  else
    std::snprintf(name, sizeof name, "driven level preset %d", preset);
  row(name, m.finish(), &limits);
  if (budgetMs > 0)
    std::printf("%26s 3D pass at %.0f%% of the window on average\n", "", 100 * scaleSum / 360);
  else
    passes(rt, renderer);
  rt.removeSubsystem(&renderer);
}

// Where a race's slow frames come from: each frame's wall and CPU time and whether the shadow map
// world was drawn again in it. BENCH_FRAMES=DIR writes them there, one line a frame.
struct FrameLog {
  std::vector<double> wallMs, cpuMs;
  std::vector<bool> shadow;
  double cpuLast = 0;
  void start() { cpuLast = cpuNow(); }
  void frame(double wall, bool shadowDrawn) {
    double c = cpuNow();
    wallMs.push_back(wall);
    cpuMs.push_back((c - cpuLast) * 1000.0);
    cpuLast = c;
    shadow.push_back(shadowDrawn);
  }
  // Frames over 10 ms and over twice the median, and how many of those drew the shadow map.
  void summary() const {
    std::vector<double> s = wallMs;
    if (s.empty()) return;
    std::sort(s.begin(), s.end());
    double median = s[s.size() / 2];
    int over10 = 0, over2 = 0, over2Shadow = 0, shadowFrames = 0;
    double shadowCpu = 0, plainCpu = 0;
    for (std::size_t i = 0; i < wallMs.size(); ++i) {
      over10 += wallMs[i] > 10.0;
      bool slow = wallMs[i] > 2 * median;
      over2 += slow;
      over2Shadow += slow && shadow[i];
      shadowFrames += shadow[i];
      (shadow[i] ? shadowCpu : plainCpu) += cpuMs[i];
    }
    std::size_t plain = wallMs.size() - std::size_t(shadowFrames);
    std::printf(
        "%26s %d frames over 10 ms, %d over twice the median (%d of them redrew the still shadow "
        "map); still map drawn in %d frames, cpu %.2f ms there against %.2f ms\n",
        "", over10, over2, over2Shadow, shadowFrames, shadowFrames ? shadowCpu / shadowFrames : 0.0,
        plain ? plainCpu / double(plain) : 0.0);
  }
  void write(const std::string& file) const {
    std::ofstream out(file);
    out << "frame wall_ms cpu_ms shadow\n";
    for (std::size_t i = 0; i < wallMs.size(); ++i)
      out << i << ' ' << wallMs[i] << ' ' << cpuMs[i] << ' ' << (shadow[i] ? 1 : 0) << '\n';
  }
};

// The intro's camera orbits the start for a few seconds, undrawn; it is gone when the race begins.
// Returns the frame the race begins at.
int skipIntro(Runtime& rt, GlRenderer& renderer, game::replay::ReplayPlayback& playback) {
  renderer.drawEveryFrame = false;
  bool introSeen = false;
  int frame = 0;
  for (; frame < 60 * 30 && playback.beforeFrame(rt); ++frame) {
    rt.tick();
    bool intro = rt.find("SceneCameraRotator") != nullptr;
    introSeen |= intro;
    if (introSeen && !intro) break;
  }
  renderer.drawEveryFrame = true;
  return frame;
}

// The first GT level's shipped replay raced in the real level scene, in a fresh window and game per
// preset: its recorded frame lengths (1/60 s), inputs and seed (so the same sky and the same path), so
// every preset draws the very same race frames from the end of the intro on. The intro runs undrawn.
// Each row is set against the same window's clear-and-present limit at that size, measured just before.
void levelRace(int preset, glm::ivec2 size) {
  // BENCH_REPLAY=stunt-05 races another shipped level's replay instead.
  const char* which = std::getenv("BENCH_REPLAY");
  const std::string level = which && *which ? which : "gt-01";
  const std::string file = std::string(STUNTLINE_SOURCE_DIR) + "/tests/replays/" + level + ".replay";
  std::string error;
  auto replay = app::loadReplay(file, STUNTLINE_ASSET_DIR, error);
  if (!replay) {
    std::fprintf(stderr, "bench_window: replay %s %s\n", file.c_str(), error.c_str());
    std::exit(1);
  }
  SdlWindow w;
  SdlWindow::Options wo = gameWindow();
  wo.width = size.x;
  wo.height = size.y;
  if (!w.open(wo)) std::exit(1);
  Limits limits;
  limits.raw = rawLimit(w);
  app::AppOptions base;
  base.width = size.x;
  base.height = size.y;
  app::AppOptions o = app::replayAppOptions(base, *replay, false);
  app::GameApp game(o, std::make_unique<FixedClock>(1.0 / 60.0));
  Runtime& rt = game.runtime();
  game::replay::seedStore(*replay, game.store());
  auto& playback = game::replay::ReplayPlayback::install(rt, *replay, game.frameClock());
  playback.followRecordedScreen = false;  // touches scaled to this window, as a windowed playback has it
  rt.service<QualitySettings>()->setLevel(preset);
  GlRenderer renderer(rt);
  renderer.drawableSize = [&] { return w.drawableSize(); };
  renderer.present = [&] { w.swap(); };
  renderer.reuseFrames = false;  // a race redraws every frame anyway; no still picture to lean on
  rt.addSubsystem(&renderer);
  if (!game.start() || !playback.attached()) {
    std::fprintf(stderr, "bench_window: the replay's level did not start its run\n");
    std::exit(1);
  }
  const int frame = skipIntro(rt, renderer, playback);
  Meter m;
  FrameLog log;
  double scaleSum = 0, last = 0;
  int raced = 0;
  for (int i = 0; i < kSettle + kRaceFrames && playback.beforeFrame(rt); ++i) {
    if (i == kSettle) {
      m.start();
      log.start();
      last = wallNow();
    }
    rt.tick();
    if (i >= kSettle) {
      m.frame();
      double t = wallNow();
      log.frame((t - last) * 1000.0, renderer.stats().shadowStillDrawn);
      last = t;
      scaleSum += renderer.stats().sceneScale;
      ++raced;
    }
  }
  if (raced < kRaceFrames) std::fprintf(stderr, "bench_window: the replay ended after %d race frames\n", raced);
  Figures f = m.finish();
  char name[64];
  std::snprintf(name, sizeof name, "%s %dx%d p%d", level.c_str(), size.x, size.y, preset);
  // BENCH_SHOTS=DIR keeps the last race frame of each row as a picture, to compare looks.
  if (const char* dir = std::getenv("BENCH_SHOTS")) {
    std::vector<std::uint8_t> rgba;
    if (renderer.renderToImage(rt, size, rgba))
      writePng(std::string(dir) + "/race_" + std::to_string(size.x) + "_p" + std::to_string(preset) + ".png", size,
               rgba);
  }
  row(name, f, &limits);
  QualityPreset q = qualityPreset(preset);
  std::printf("%26s raw %.2f cpu-ms, %.0f fps; 3D at %.0f%%, %d samples, race from frame %d\n", "", limits.raw.cpuMs,
              limits.raw.fps, 100 * scaleSum / std::max(1, raced), q.msaaSamples, frame);
  log.summary();
  if (const char* dir = std::getenv("BENCH_FRAMES"))
    log.write(std::string(dir) + "/race_" + std::to_string(size.x) + "_p" + std::to_string(preset) + ".txt");
  passes(rt, renderer);
  rt.removeSubsystem(&renderer);
  game.shutdown();
}

void gameLevel(bool large) {
  std::vector<glm::ivec2> sizes{{kWidth, kHeight}};
  if (large) sizes.push_back({1920, 1080});
  // BENCH_PRESETS=35 races only presets 3 and 5 (profiling one preset).
  const char* only = std::getenv("BENCH_PRESETS");
  for (glm::ivec2 size : sizes)
    for (int preset = 0; preset < 6; ++preset)
      if (!only || std::strchr(only, '0' + preset)) levelRace(preset, size);
}

void drivenLevel(const Limits& limits) {
  std::vector<CarSpec> specs = loadCarSpecs(std::filesystem::path(STUNTLINE_ASSET_DIR) / "cars.json");
  for (int preset = 0; preset < 6; ++preset) driveOnce(specs, preset, 0, limits);
  driveOnce(specs, 3, 15.0f, limits);
}

}  // namespace

int main(int argc, char** argv) {
  setLogLevel(LogLevel::Warn);
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // BENCH_AUDIO=device leaves the sound driver to SDL, as a player's start has it.
  if (const char* a = std::getenv("BENCH_AUDIO"); !a || std::string(a) != "device")
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (argc > 3 && std::string(argv[1]) == "--memory-child") return memoryChild(argv[2], std::atof(argv[3]));
  bool only = argc > 1;
  auto want = [&](const char* part) {
    if (!only) return true;
    for (int i = 1; i < argc; ++i)
      if (std::string(argv[i]) == part) return true;
    return false;
  };
  {
    SdlWindow probe;
    if (!probe.open(gameWindow())) {
      std::fprintf(stderr, "bench_window: %s\n", probe.error().c_str());
      return 1;
    }
    std::printf("%s, %dx%d, video driver %s\n", probe.glDescription().c_str(), kWidth, kHeight,
                std::getenv("DISPLAY") ? "x11" : "offscreen");
  }
  if (want("startup")) {
    const char* game = std::getenv("BENCH_GAME");
    startup(game && *game ? game : STUNTLINE_BINARY);
  }
  if (want("memory")) memory("/proc/self/exe");
  Limits limits;
  limits.raw = rawLimit();
  limits.reference = referenceScene();
  header();
  row("raw GL clear+present", limits.raw, nullptr);
  row("reference scene", limits.reference, nullptr);
  if (want("menu")) {
    idleMenuCapped(limits);
    gameScene("menu", "Main", false, limits);
    gameScene("menu reused", "Main", false, limits, false);
  }
  if (want("garage")) gameScene("garage", "Main", true, limits);
  if (want("level") || want("race") || want("race720")) gameLevel(!want("race720") || want("race"));
  if (want("level")) drivenLevel(limits);
  if (only && want("effects")) effects();
  Limits after{rawLimit(), referenceScene()};
  row("raw GL, again at the end", after.raw, nullptr);
  row("reference, again at the end", after.reference, nullptr);
  return 0;
}
