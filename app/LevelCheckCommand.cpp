/*
 * Plays level files in the real level scene on a headless app with the autopilot driving, and
 * judges the outcome. Each run gets an app of its own, whose store is seeded before the frame loop
 * fills a CheckResult; that result is then held against the level's star band. The screenshot
 * takes the same path and attaches a renderer through the hooks. Order matters within a run: the
 * store, the services and the beforeLoad hook must all be in place before the app starts its
 * scene.
 */
#include "app/LevelCheckCommand.h"

#include <cmath>
#include <iostream>
#include <memory>

#include "app/CareerRun.h"
#include "app/GameApp.h"
#include "app/WindowedRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/io/PngWrite.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/private/GlRenderer.h"
#include "engine/vehicle/CarController.h"
#include "game/flow/SceneNames.h"
#include "game/garage/CarModel.h"
#include "game/race/GamePlayController.h"
#include "game/race/LevelAutopilot.h"
#include "game/race/LevelTrack.h"
#include "game/race/RoadRecovery.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/state/Refs.h"

namespace app {

using namespace game::track;

namespace {

// Distance of the centre-line sample nearest to `at`, height included. The answer moves in steps
// of the samples, with nothing interpolated between them; on a tie the earlier sample wins, and an
// empty line gives 0. Where two stretches of road lie close together it can jump from one to the
// other.
float along(const std::vector<TrackSample>& line, const glm::vec3& at) {
  float best = 1e30f, d = 0.0f;
  for (const TrackSample& s : line)
    if (float l = glm::length(s.position - at); l < best) {
      best = l;
      d = s.distance;
    }
  return d;
}

// levelNN.json of a mode's folder plays as level NN (its coin row); any other file as level 1.
int levelIndexOf(const std::string& file) {
  const std::string name = std::filesystem::path(file).filename().string();
  // The length check makes name[5] and name[6] readable. "level07.json" gives n = 7 and index 6,
  // while "level00.json" and numbers above kLevelsPerMode fall through to index 0. The folder is
  // not looked at.
  if (name.size() == 12 && name.rfind("level", 0) == 0 && name.substr(7) == ".json" && std::isdigit(name[5]) &&
      std::isdigit(name[6])) {
    const int n = (name[5] - '0') * 10 + (name[6] - '0');
    if (n >= 1 && n <= kLevelsPerMode) return n - 1;
  }
  return 0;
}

// Which of the band's conditions the run missed, in the order a designer would look.
std::string whyOutside(const CheckResult& r, bool bestBand) {
  const int want = bestBand ? r.band.bestCarStars : r.band.firstCarStars;
  std::string why;
  const auto add = [&](const std::string& s) { why += (why.empty() ? "" : "; ") + s; };
  if (!r.finished) {
    char at[64];
    std::snprintf(at, sizeof at, "%.0f m", double(r.reached));
    add(std::string("did not finish (last seen at ") + at + ")");
  }
  if (r.recoveries > 0) add("put back on the road " + std::to_string(r.recoveries) + "x, first " + r.firstRecovery);
  if (r.falls > 0) {
    char at[64];
    std::snprintf(at, sizeof at, "%.0f m", double(r.firstFall));
    add("fell " + std::to_string(r.falls) + (r.falls == 1 ? " time" : " times") + ", first at " + at);
  }
  if (r.finished && r.time < 10.0) add("finished in under 10 s");
  if (r.finished && r.stars < want)
    add("earned " + std::to_string(r.stars) + (r.stars == 1 ? " star" : " stars") + " of " + std::to_string(want) +
        ": too slow for the level's star times");
  return why.empty() ? "no reason recorded" : why;
}

}  // namespace

// Needs an app that is made but not started: the upgrade tables come from its Runtime, and the
// scene has to find these keys when it loads. Each upgrade is stored both as its step and as the
// value that step gives, and the two must agree.
void seedSetup(GameApp& app, const CheckSetup& setup) {
  game::Prefs p(app.store());
  namespace keys = game::keys;
  p.set(keys::TutStates, 16);
  p.set(keys::Sound, 1.0f);
  p.set(keys::vehical, setup.car);
  if (setup.car > 0) p.set(keys::UnlockVehical(setup.car), 1);
  const game::UpgradeValues v = game::tableValues(game::upgradeTables(app.runtime()), setup.car, setup.steps);
  for (int i = 0; i < game::kStats; ++i) {
    const game::Stat s = game::Stat(i);
    const game::StatKeys& k = game::statKeys(s);
    if (k.floatValue)
      p.set(k.floatValueKey(setup.car), v.of(s));
    else
      p.set(k.intValue(setup.car), int32_t(std::lround(v.of(s))));
    p.set(k.step(setup.car), setup.steps[std::size_t(i)]);
  }
}

namespace {

// A headless app of its own on the level's mode scene: no ads, no services, in memory unless a
// save is named.
AppOptions checkRunOptions(const LevelDef& level, const SceneRunHooks& hooks) {
  AppOptions o;
  o.headless = true;
  o.memoryStore = hooks.save.empty();
  o.dataDir = hooks.save;
  o.ads = "off";
  o.services = "none";
  o.startScene = std::string(level.mode == Mode::Stunt ? game::scenes::ImpossibleStunts : game::scenes::LevelsScene);
  return o;
}

// Ticks until the result shows, the car falls with no revive, the hook stops it or the time is up,
// noting in `r` how far the car got and what happened on the way.
game::GamePlayController* watchRun(engine::Runtime& rt, double maxSeconds, const SceneRunHooks& hooks, CheckResult& r) {
  game::GamePlayController* gp = nullptr;
  // Points into the LevelTrack of the loaded scene, so it holds only as long as that scene does.
  const std::vector<TrackSample>* line = nullptr;
  bool wasCrashed = false;
  game::RoadRecovery* recovery = nullptr;
  while (rt.time().unscaledTime < maxSeconds) {
    rt.tick();
    gp = game::GamePlayController::instance();
    if (!gp) continue;
    if (!line)
      if (auto* lvl = game::refs::at(gp->levels, gp->levelIndex()))
        if (auto* lt = lvl->getComponent<game::LevelTrack>()) {
          line = &lt->built.centreLine;
          r.coinsPlaced = lt->built.coins;
        }
    engine::GameObject* car = gp->car.get();
    if (auto* cc = car ? car->getComponent<engine::CarController>() : nullptr)
      r.topSpeedKmh = std::max(r.topSpeedKmh, double(std::fabs(cc->speedKmh())));
    // The place before this frame, kept because a put-back moves the car and r.reached then tells
    // where it was put. r.reached is the latest place, not the farthest.
    const float before = r.reached;
    if (car && line) r.reached = along(*line, car->transform().position());
    // Counts the change from not crashed to crashed, so a crash lasting 90 frames is one fall.
    // After a revive a later crash counts again, but firstFall keeps the first place.
    if (gp->crashed() && !wasCrashed) {
      if (++r.falls == 1) r.firstFall = r.reached;
    }
    wasCrashed = gp->crashed();
    if (!recovery) recovery = rt.findObjectOfType<game::RoadRecovery>();
    if (recovery && recovery->recoveries() > r.recoveries) {
      // Indexed by the value of lastReason(), so the texts must stay in the order of those values
      // and a new reason needs its text here. `before` is cut to whole metres: 123.8 can give
      // "stuck at 123 m".
      static const char* const why[] = {"", "reset", "on its roof", "below the floor", "stuck"};
      if (r.recoveries == 0)
        r.firstRecovery = std::string(why[int(recovery->lastReason())]) + " at " + std::to_string(int(before)) + " m";
      r.recoveries = recovery->recoveries();
    }
    if (gp->resultShown()) break;
    if (gp->failPanel && gp->failPanel->activeInHierarchy()) {
      if (!hooks.revive) break;
      gp->ReviveReward();
    }
    if (hooks.stop && hooks.stop(rt)) break;
  }
  return gp;
}

}  // namespace

CheckResult runLevelScene(const LevelDef& level, const CheckSetup& setup, double maxSeconds,
                          const SceneRunHooks& hooks) {
  CheckResult r;
  r.file = level.file;
  r.name = level.name;
  r.setup = setup.label;
  // `loaded` says that the level file was accepted, not that the scene came up: a scene that fails
  // to start leaves it true and sets `error`.
  r.loaded = true;
  r.band = level.band;

  const bool stunt = level.mode == Mode::Stunt;
  GameApp app(checkRunOptions(level, hooks));
  engine::Runtime& rt = app.runtime();
  if (hooks.save.empty()) seedSetup(app, setup);
  {
    game::Prefs p(app.store());
    p.set(stunt ? game::keys::SelectedLevel1 : game::keys::SelectedLevel, levelIndexOf(level.file));
  }
  // A seeded run hands the scene its own copy of `level`, so a file from any folder can play. On a
  // named save only the index chosen above tells the game which level to load.
  if (hooks.save.empty()) {
    game::LevelFiles files;
    files.level = std::make_shared<const LevelDef>(level);
    rt.setService(std::make_shared<game::LevelFiles>(files));
  }
  rt.setService(std::make_shared<game::RaceAutopilot>());
  if (hooks.beforeLoad) hooks.beforeLoad(app);
  if (!app.start()) {
    r.error = "the level scene did not start";
    return r;
  }

  game::GamePlayController* gp = watchRun(rt, maxSeconds, hooks, r);
  // Read now, while the scene and its controller still exist. An unfinished run gets 0 stars and
  // no reward, but keeps its time and the coins counted so far.
  if (gp) {
    r.finished = gp->resultShown();
    r.time = gp->timer;
    r.stars = r.finished ? game::starBand(gp->timer) : 0;
    r.coins = gp->run.coinCollector;
    r.coinReward = r.finished ? gp->run.coins : 0;
  }
  if (hooks.afterRun) hooks.afterRun(app);
  app.shutdown();
  return r;
}

CheckResult runLevelFile(const std::string& file, const CheckSetup& setup) {
  LevelDef def;
  try {
    def = loadLevelFile(file);
  } catch (const LevelFileError& e) {
    CheckResult r;
    r.file = file;
    r.setup = setup.label;
    r.error = e.what();
    return r;
  }
  return runLevelScene(def, setup);
}

int runLevelCheck(const LevelCheckOptions& o, std::ostream& out) {
  if (o.setup == "career") return runCareer(out);
  const auto setups = parseCheckSetups(o.setup);
  if (!setups) {
    std::cerr << "stuntline --check-levels: --check-setup expects first, tutorial, car:N:stock, car:N:full, best, "
                 "both or career, got \""
              << o.setup << "\"\n";
    return 2;
  }
  std::vector<std::string> files;
  for (const std::string& f : o.files)
    if (!f.empty()) files.push_back(f);  // a bare --check-levels arrives as one empty value
  if (files.empty())
    for (Mode m : {Mode::GT, Mode::Stunt})
      for (int i = 0; i < kLevelsPerMode; ++i) files.push_back(levelFilePath(m, i).string());

  // `refused` counts files and `outside` counts runs: a level that fails under two set-ups adds 2
  // to `outside`, while a refused file adds 1 and skips its other set-ups.
  int refused = 0, outside = 0;
  for (const std::string& f : files) {
    for (const CheckSetup& setup : *setups) {
      CheckResult r = runLevelFile(f, setup);
      if (!r.loaded) {
        ++refused;
        out << describe(r) << "\n";
        break;  // one refusal line per file
      }
      // Only the two designed set-ups have a band; the others are held to finishing with no fall.
      const bool banded = setup.label == "first" || setup.bestBand;
      const bool ok = banded ? withinBand(r, setup.bestBand) : r.finished && r.falls == 0 && r.recoveries == 0;
      outside += !ok;
      out << describe(r)
          << (ok       ? ""
              : banded ? " OUTSIDE BAND (designed for " +
                             std::to_string(setup.bestBand ? r.band.bestCarStars : r.band.firstCarStars) +
                             "+ stars, no falls: " + whyOutside(r, setup.bestBand) + ")"
                       : " NOT CLEAN (a fall, a put-back or no finish)")
          << "\n";
    }
  }
  out << "checked " << files.size() << " level file(s): " << refused << " refused, " << outside
      << " outside their band\n";
  out.flush();
  return refused ? 2 : outside ? 1 : 0;
}

int runLevelScreenshot(const LevelCheckOptions& o, const std::string& png, double after, int width, int height) {
  std::string file = o.files.empty() || o.files[0].empty() ? levelFilePath(Mode::GT, 0).string() : o.files[0];
  LevelDef def;
  try {
    def = loadLevelFile(file);
  } catch (const LevelFileError& e) {
    std::cerr << "stuntline --check-levels: " << e.what() << "\n";
    return 2;
  }
  const auto setups = parseCheckSetups(o.setup);
  if (!setups) {
    std::cerr << "stuntline --check-levels: --check-setup expects first, tutorial, car:N:stock, car:N:full, best or "
                 "both, got \""
              << o.setup << "\"\n";
    return 2;
  }
  engine::SdlWindow window;
  if (!openPictureWindow(window, width, height)) return 3;
  std::unique_ptr<engine::GlRenderer> renderer;
  bool started = false, written = false;
  SceneRunHooks hooks;
  // The renderer needs the run's Runtime, which exists only once the app is made, so it is created
  // in this hook. `started` stays false if it cannot be used, which is reported after the run.
  hooks.beforeLoad = [&](GameApp& app) {
    engine::Runtime& rt = app.runtime();
    if (auto* q = rt.service<engine::QualitySettings>()) q->setLevel(5);
    renderer = std::make_unique<engine::GlRenderer>(rt);
    if (!renderer->ok()) return;
    renderer->drawEveryFrame = false;  // frames only advance effects; the one picture is drawn at the end
    rt.addSubsystem(renderer.get());
    started = true;
  };
  // The margin absorbs rounding in the summed frame steps: with `after` at 1.0 and steps of 1/60,
  // the 60th frame stops the run even if the sum lands a hair below 1.
  hooks.stop = [after](engine::Runtime& rt) { return rt.time().time + 1e-9 >= after; };
  hooks.afterRun = [&](GameApp& app) {
    if (!started) return;
    std::vector<std::uint8_t> pixels;
    const glm::ivec2 size{width, height};
    written = renderer->renderToImage(app.runtime(), size, pixels) && engine::writePng(png, size, pixels);
    // The Runtime was given a bare pointer, so the renderer is taken out of it and destroyed here,
    // while the Runtime is still alive.
    app.runtime().removeSubsystem(renderer.get());
    renderer.reset();
  };
  // Plays the last of the parsed set-ups. The limit is in unscaled seconds while the stop hook
  // reads the game's own time, so 60 seconds are added as room. A run that falls or finishes
  // sooner is pictured at that moment.
  CheckResult r = runLevelScene(def, setups->back(), after + 60.0, hooks);
  if (!started) {
    std::cerr << "stuntline: the renderer could not start on " << window.glDescription() << "\n";
    return 3;
  }
  if (!written) {
    std::cerr << "stuntline: screenshot \"" << png << "\" failed\n";
    return 2;
  }
  engine::logInfo("level screenshot: wrote ", png, " of \"", def.name, "\" after ", after, " s at ", r.reached, " m");
  return 0;
}

}  // namespace app
