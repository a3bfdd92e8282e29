// What the driven car's effects cost in the window at the default preset: tyre smoke, skid
// marks, sparks, road dust, the landing puff, the speed stream and the nitro flame. A real
// level raced by the autopilot from the end of its intro, on the fixed 1/60 s clock, three
// times over the very same frames: with the effects as the race brings them, with none, and
// with every emitter of the car going at once and the skid marks at their cap, rewritten each
// frame (the worst a frame can show). `bench_window effects`; BENCH_EFFECTS_LEVELS=gt:0,stunt:4
// picks the levels (mode and index), default GT 1 and stunt 5; BENCH_EFFECTS_ONLY below; BENCH_SHOTS=DIR
// keeps each row's last frame.
#include <time.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "bench/window/WindowBench.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/io/PngWrite.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/private/GlRenderer.h"
#include "game/dressing/CarEffects.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"

namespace benchwindow {

using namespace engine;

namespace {

constexpr int kDefaultPreset = 3;  // the first-run "Quality" step 1
constexpr int kSettleFrames = 20, kFrames = 300;
constexpr int kSkidCap = 600;  // CarEffects' own cap of skid quads

enum class Fx { AsDriven, Off, AllOn };

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void effectsOf(GameObject& o, std::vector<ParticleEffect*>& out) {
  for (ParticleEffect* p : o.getComponents<ParticleEffect>()) out.push_back(p);
  for (Transform* c : o.transform().children()) effectsOf(c->gameObject(), out);
}

// Marks laid under the rear of the car as CarEffects lays them, kept at the cap.
class SkidLoad {
 public:
  void lay(Runtime& rt, GameObject& car) {
    GameObject* marks = rt.find("SkidMarks");
    auto* r = marks ? marks->getComponent<MeshRenderer>() : nullptr;
    if (!r) return;
    if (!mesh_) mesh_ = std::make_shared<Mesh>();
    r->mesh = mesh_;
    const Transform& t = car.transform();
    for (float side : {-0.75f, 0.75f}) {
      const glm::vec3 at = t.position() + t.right() * side - t.forward() * 1.3f - t.up() * 0.5f;
      const glm::vec3 from = at - t.forward() * 0.5f, half = t.right() * 0.13f, up{0, 0.03f, 0};
      const glm::vec3 c[4] = {from - half + up, from + half + up, at + half + up, at - half + up};
      if (count_ < kSkidCap) {
        const std::uint32_t b = std::uint32_t(mesh_->positions.size());
        for (const glm::vec3& p : c) mesh_->addVertex(p, {0, 1, 0}, {0, 0});
        mesh_->addQuad(b, b + 1, b + 2, b + 3);
        mesh_->addQuad(b, b + 3, b + 2, b + 1);
        ++count_;
      } else {
        for (int k = 0; k < 4; ++k) mesh_->positions[next_ * 4 + std::size_t(k)] = c[k];
        next_ = (next_ + 1) % std::size_t(kSkidCap);
      }
    }
    ++mesh_->version;
  }

 private:
  std::shared_ptr<Mesh> mesh_;
  int count_ = 0;
  std::size_t next_ = 0;
};

// BENCH_EFFECTS_ONLY=TyreSmoke,SkidMarks,... keeps "all on" to those effects (by object name), to find what costs.
bool picked(const std::string& name) {
  const char* only = std::getenv("BENCH_EFFECTS_ONLY");
  return !only || ("," + std::string(only) + ",").find("," + name + ",") != std::string::npos;
}

// Before each frame: the effects as asked (the race's own CarEffects decides them when as driven).
void force(Runtime& rt, Fx fx, SkidLoad& skids) {
  if (fx == Fx::AsDriven) return;
  GameObject* car = rt.findWithTag("Player");
  if (!car) return;
  if (auto* e = car->getComponent<game::CarEffects>()) e->setEnabled(false);
  if (fx == Fx::AllOn)
    if (GameObject* flame = rt.findIncludingInactive("NosPartical")) flame->setActive(true);
  std::vector<ParticleEffect*> all;
  effectsOf(*car, all);
  for (ParticleEffect* p : all) {
    p->enabled = fx == Fx::AllOn && picked(p->gameObject().name());
    if (fx == Fx::Off) p->clear();
  }
  if (fx == Fx::Off || !picked("SkidMarks")) {
    if (GameObject* marks = rt.find("SkidMarks")) marks->setActive(false);
  } else {
    skids.lay(rt, *car);
  }
}

struct Result {
  double cpuMs = 0, fps = 0, median = 0, p99 = 0, particles = 0, skids = 0, slideShare = 0;
  int drawCalls = 0;
};

void openBenchWindow(SdlWindow& w, glm::ivec2 size) {
  SdlWindow::Options wo;
  wo.width = size.x;
  wo.height = size.y;
  wo.vsync = false;
  if (!w.open(wo)) {
    std::fprintf(stderr, "bench_window effects: %s\n", w.error().c_str());
    std::exit(1);
  }
}

// The scene as a player runs it, driven by the autopilot, with no ads or services in the way.
app::AppOptions raceOptions(const std::string& scene, glm::ivec2 size) {
  app::AppOptions o;
  o.memoryStore = true;
  o.startScene = scene;
  o.autopilot = true;
  o.ads = "off";
  o.services = "none";
  o.width = size.x;
  o.height = size.y;
  return o;
}

// Only the race is measured: the intro's camera sweep runs undrawn until it is over.
void waitOutIntro(Runtime& rt, GlRenderer& renderer) {
  renderer.drawEveryFrame = false;
  bool introSeen = false;
  for (int frame = 0; frame < 60 * 30; ++frame) {
    rt.tick();
    const bool intro = rt.find("SceneCameraRotator") != nullptr;
    introSeen |= intro;
    if (introSeen && !intro) break;
  }
  renderer.drawEveryFrame = true;
}

Result race(const std::string& scene, int level, Fx fx, glm::ivec2 size) {
  SdlWindow w;
  openBenchWindow(w, size);
  app::GameApp game(raceOptions(scene, size), std::make_unique<FixedClock>(1.0 / 60.0));
  Runtime& rt = game.runtime();
  game::Prefs p(game.store());
  p.set(game::keys::TutStates, 16);  // a player past the tutorial: no slowed hints in the run
  p.set(scene == "ImpossibleStunts" ? game::keys::SelectedLevel1 : game::keys::SelectedLevel, level);
  rt.service<QualitySettings>()->setLevel(kDefaultPreset);
  GlRenderer renderer(rt);
  renderer.drawableSize = [&] { return w.drawableSize(); };
  renderer.present = [&] { w.swap(); };
  renderer.reuseFrames = false;
  rt.addSubsystem(&renderer);
  if (!game.start()) std::exit(1);
  waitOutIntro(rt, renderer);
  SkidLoad skids;
  std::vector<double> ms;
  Result r;
  double last = 0, wall0 = 0, cpu0 = 0;
  long particles = 0, skidSum = 0, sliding = 0;
  for (int i = 0; i < kSettleFrames + kFrames; ++i) {
    if (i == kSettleFrames) last = wall0 = wallNow(), cpu0 = cpuSeconds();
    force(rt, fx, skids);
    rt.tick();
    if (i < kSettleFrames) continue;
    const double t = wallNow();
    ms.push_back((t - last) * 1000.0);
    last = t;
    std::vector<ParticleEffect*> all;
    if (GameObject* car = rt.findWithTag("Player")) {
      effectsOf(*car, all);
      if (auto* e = car->getComponent<game::CarEffects>(); e && fx == Fx::AsDriven) {
        skidSum += long(e->skidQuads());
        sliding += e->slip() > 0.0f ? 1 : 0;
      }
    }
    for (ParticleEffect* e : all) particles += long(e->particles().size());
    r.drawCalls = std::max(r.drawCalls, renderer.stats().drawCalls);
  }
  // BENCH_SHOTS=DIR keeps each row's last frame, to see what was paid for.
  if (const char* dir = std::getenv("BENCH_SHOTS")) {
    std::vector<std::uint8_t> rgba;
    if (renderer.renderToImage(rt, size, rgba))
      writePng(std::string(dir) + "/effects_" + scene + "_" + std::to_string(level + 1) + "_" +
                   std::to_string(int(fx)) + ".png",
               size, rgba);
  }
  const double wall = last - wall0;
  std::sort(ms.begin(), ms.end());
  r.cpuMs = (cpuSeconds() - cpu0) * 1000.0 / double(ms.size());
  r.fps = double(ms.size()) / wall;
  r.median = ms[ms.size() / 2];
  r.p99 = ms[ms.size() * 99 / 100];
  r.particles = double(particles) / double(ms.size());
  r.skids = fx == Fx::AllOn && picked("SkidMarks") ? kSkidCap : double(skidSum) / double(ms.size());
  r.slideShare = double(sliding) / double(ms.size());
  rt.removeSubsystem(&renderer);
  game.shutdown();
  return r;
}

}  // namespace

void effects() {
  std::string levels = "gt:0,stunt:4";
  if (const char* e = std::getenv("BENCH_EFFECTS_LEVELS")) levels = e;
  const glm::ivec2 size{kWidth, kHeight};
  std::printf("\ncar effects at preset %d, %dx%d, %d race frames after the intro (budget at 60 fps: 16.67 ms)\n",
              kDefaultPreset, size.x, size.y, kFrames);
  std::printf("%-26s %8s %7s %8s %8s %9s %6s %6s %6s\n", "", "cpu/fr", "fps", "median", "p99", "particles", "skids",
              "slide", "draws");
  std::stringstream list(levels);
  for (std::string item; std::getline(list, item, ',');) {
    const auto colon = item.find(':');
    if (colon == std::string::npos) continue;
    const bool stunt = item.substr(0, colon) == "stunt";
    const int level = std::atoi(item.c_str() + colon + 1);
    const std::string scene = stunt ? "ImpossibleStunts" : "LevelsScene";
    const char* names[] = {"as driven", "off", "all on"};
    for (Fx fx : {Fx::AsDriven, Fx::Off, Fx::AllOn}) {
      const Result r = race(scene, level, fx, size);
      char label[64];
      std::snprintf(label, sizeof label, "%s %d fx %s", stunt ? "stunt" : "GT", level + 1, names[int(fx)]);
      std::printf("%-26s %6.2fms %7.1f %6.2fms %6.2fms %9.0f %6.0f %5.0f%% %6d\n", label, r.cpuMs, r.fps, r.median,
                  r.p99, r.particles, r.skids, 100 * r.slideShare, r.drawCalls);
      std::fflush(stdout);
    }
  }
}

}  // namespace benchwindow
