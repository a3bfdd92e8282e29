/*
 * Plays recorded runs back, headless to compare them with their recording or in a window to watch,
 * and records the shipped ones. A replay is loaded and checked, an app is made on a store in
 * memory, the store is seeded and the playback installed, and only then does the start scene load;
 * both ways of playing keep that order. Recording has no replay to follow: the autopilot drives,
 * and the recorder's bytes are taken once the run is over.
 */
#include "app/ReplayCommand.h"

#include <chrono>
#include <cstdio>
#include <iostream>

#include "app/HeadlessRunner.h"
#include "app/LevelCheckCommand.h"
#include "app/StateDump.h"
#include "app/WindowedRunner.h"
#include "engine/core/Log.h"
#include "engine/io/FileWrite.h"
#include "game/race/GamePlayController.h"
#include "game/replay/FrameClock.h"
#include "game/replay/ReplayPlayer.h"
#include "game/replay/ReplayRecorder.h"
#include "game/replay/ReplayViewer.h"
#include "game/state/Keys.h"
#include "game/state/Prefs.h"
#include "game/track/LevelCheck.h"

namespace app {

namespace {
std::filesystem::path assetsOf(const AppOptions& o) {
  return o.assetDir.empty() ? std::filesystem::path(STUNTLINE_ASSET_DIR) : o.assetDir;
}

// Levels count from 0 in the header and from 1 in the text: 2 prints as "level 3", and a missing
// level as "level 1".
std::string describe(const nlohmann::json& header) {
  const std::string mode = header.value("mode", "?");
  if (mode == "free") return "free drive";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s level %d", mode.c_str(), header.value("level", 0) + 1);
  return buf;
}

bool writeJson(const nlohmann::json& j, const std::string& target) {
  const std::string text = j.dump(2) + "\n";
  if (target == "-") {
    std::cout << text << std::flush;
    return bool(std::cout);
  }
  if (const std::string err = engine::writeWholeFile(target, text); !err.empty()) {
    std::cerr << "stuntline: the state dump could not be written to \"" << target << "\": " << err << "\n";
    return false;
  }
  return true;
}
}  // namespace

// Reading and checking report through the same `error`, and a failure of either gives an empty
// result. Warnings only go to the error stream, and the replay still plays.
std::optional<game::replay::ReplayFile> loadReplay(const std::string& file, const std::filesystem::path& assetDir,
                                                   std::string& error) {
  auto r = game::replay::readReplayFile(file, error);
  if (!r) return std::nullopt;
  std::vector<std::string> warnings;
  error = game::replay::checkReplay(*r, assetDir, warnings);
  if (!error.empty()) return std::nullopt;
  for (const std::string& w : warnings) std::cerr << "stuntline: replay \"" << file << "\": warning: " << w << "\n";
  return r;
}

AppOptions replayAppOptions(const AppOptions& base, const game::replay::ReplayFile& replay, bool headless) {
  AppOptions o = base;
  o.headless = headless;
  o.memoryStore = true;  // the player's save is never opened by a playback
  o.startScene = replay.header.value("scene", "");
  o.ads = "off";
  o.services = "none";
  o.autopilot = false;
  o.script.clear();
  // Headless runs take the size the replay was recorded at, cut to whole pixels; a window keeps
  // its own. The header must hold "screen" with two numbers, as a lookup in a const json does not
  // add a missing key.
  if (headless) {
    const auto& sc = replay.header["screen"];
    o.width = int(sc[0].get<double>());
    o.height = int(sc[1].get<double>());
  }
  return o;
}

PlaybackOutcome playReplay(const game::replay::ReplayFile& replay, const AppOptions& options) {
  PlaybackOutcome out;
  const AppOptions o = replayAppOptions(options, replay, true);
  std::unique_ptr<GameApp> app;
  try {
    app = std::make_unique<GameApp>(o);
  } catch (const std::exception& e) {
    out.error = e.what();
    return out;
  }
  game::replay::seedStore(replay, app->store());
  engine::Runtime& rt = app->runtime();
  auto& playback = game::replay::ReplayPlayback::install(rt, replay, app->frameClock());
  nlohmann::json endState;
  // Dumps the state at the moment the run ends, since frames played after that can still change
  // the scene. It is set before start() so that the end cannot come first.
  playback.onRunEnd = [&](engine::Runtime& r) { endState = stateDump(r, o.dumpObjects); };
  if (!app->start() || !playback.attached()) {
    out.error = "the scene \"" + o.startScene + "\" did not start its run";
    return out;
  }
  out.started = true;
  while (playback.beforeFrame(rt)) rt.tick();
  // A recording can stop before its run has ended; then the state after its last frame is used.
  out.state = playback.runEnded() ? endState : stateDump(rt, o.dumpObjects);
  out.frames = playback.framesPlayed();
  out.divergence = playback.divergence();
  app->shutdown();
  return out;
}

int runReplayHeadless(const AppOptions& options, const std::string& file) {
  std::string error;
  auto replay = loadReplay(file, assetsOf(options), error);
  if (!replay) {
    std::cerr << "stuntline: replay \"" << file << "\" " << error << "\n";
    return kExitBadInput;
  }
  const PlaybackOutcome out = playReplay(*replay, options);
  if (!out.started) {
    std::cerr << "stuntline: replay \"" << file << "\": " << out.error << "\n";
    return kExitBadInput;
  }
  const nlohmann::json& state = out.state;
  // The dump is written before the comparison, so it is there to look at when the run differs. A
  // dump that fails gives kExitBadInput whatever the comparison would have said.
  if (!options.dumpState.empty() && !writeJson(state, options.dumpState)) return kExitBadInput;

  const nlohmann::json& rec = replay->result;
  const std::string what = describe(replay->header);
  // Only level replays have a time and coins to compare; for the others, having played through
  // counts as success.
  if (replay->header.value("kind", "") != "level") {
    std::cout << "replay " << what << ": " << out.frames << " frames played\n";
    return kExitOk;
  }
  const nlohmann::json level = state.value("level", nlohmann::json::object());
  // The fallbacks of the two sides differ, so a value missing from both compares as -1 against -2
  // and does not pass as the same.
  const float runTime = level.value("runTime", -1.0f), recTime = rec.value("runTime", -2.0f);
  const int coins = level.value("coinsPicked", -1), recCoins = rec.value("coinsPicked", -2);
  // The times are compared exactly, not as printed: two runs can both show 41.233 s and still be
  // DIFFERENT, because the text has only three decimals.
  const bool same = runTime == recTime && coins == recCoins;
  char line[256];
  std::snprintf(line, sizeof line, "replay %s: run %.3f s, %d coins picked; recorded %.3f s, %d coins: %s",
                what.c_str(), runTime, coins, recTime, recCoins, same ? "same" : "DIFFERENT");
  std::cout << line << "\n";
  if (out.divergence) std::cout << "replay " << what << ": went its own way at " << *out.divergence << "\n";
  if (!same)
    std::cout << "replay " << what
              << ": a change meant to alter the physics or the level needs its replays recorded again "
                 "(scripts/record-replays for the shipped ones)\n";
  return same ? kExitOk : kExitScriptFailed;
}

int runReplayWindowed(const AppOptions& options, const std::string& file) {
  std::string error;
  auto replay = loadReplay(file, assetsOf(options), error);
  if (!replay) {
    std::cerr << "stuntline: replay \"" << file << "\" " << error << "\n";
    // The game opens on its menu with the problem in a panel; the file never reaches the save.
    AppOptions menu = options;
    menu.startScene = "Main";
    const std::string message = "\"" + std::filesystem::path(file).filename().string() + "\" " + error;
    bool shown = false;
    return runWindowed(menu, [&](engine::Runtime& rt) {
      if (!shown && rt.activeSceneName() == "Main") shown = game::replay::showReplayError(rt, message);
      return true;
    });
  }
  AppOptions o = replayAppOptions(options, *replay, false);
  // Null until beforeStart has run, which is why the callbacks below test it. They hold these
  // locals by reference, so they may be called only before this function returns.
  game::replay::ReplayPlayback* playback = nullptr;
  std::unique_ptr<game::replay::ReplayViewer> viewer;
  nlohmann::json endState;
  o.beforeStart = [&](GameApp& app) {
    game::replay::seedStore(*replay, app.store());
    playback = &game::replay::ReplayPlayback::install(app.runtime(), *replay, app.frameClock());
    playback->followRecordedScreen = false;
    playback->keepWindowInput = true;
    playback->onRunEnd = [&](engine::Runtime& rt) { endState = stateDump(rt, o.dumpObjects); };
  };
  auto last = std::chrono::steady_clock::now();
  o.framesPerPicture = [&](engine::Runtime& rt) {
    // Real seconds since the previous call. The clock is moved on even before the playback
    // attaches, so the viewer is not handed the waiting time of earlier calls.
    const auto now = std::chrono::steady_clock::now();
    const double real = std::chrono::duration<double>(now - last).count();
    last = now;
    if (!playback || !playback->attached()) return 1;
    if (!viewer) viewer = std::make_unique<game::replay::ReplayViewer>(rt, *playback);
    return viewer->framesFor(rt, playback->windowInput(rt), real);
  };
  // Unlike in playReplay, the result of beforeFrame does not end the loop here: the viewer decides
  // how many frames run.
  o.beforeFrame = [&](engine::Runtime& rt) {
    if (playback) playback->beforeFrame(rt);
  };
  bool wrote = false;
  return runWindowed(o, [&](engine::Runtime& rt) {
    // With --dump-state the window closes once the replay is over, leaving its end state.
    if (o.dumpState.empty() || !playback || wrote || !(playback->done() || playback->runEnded())) return true;
    wrote = true;
    writeJson(playback->runEnded() ? endState : stateDump(rt, o.dumpObjects), o.dumpState);
    return false;
  });
}

int recordShippedReplays(const AppOptions& options, const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const auto assets = assetsOf(options);
  int failures = 0, written = 0;
  for (const auto mode : {game::track::Mode::GT, game::track::Mode::Stunt}) {
    const bool stunt = mode == game::track::Mode::Stunt;
    for (int level = 0; level < game::GamePlayController::kLevels; ++level) {
      if (!std::filesystem::exists(game::track::levelFilePath(mode, level, assets))) continue;
      char name[48];
      std::snprintf(name, sizeof name, "%s-%02d", stunt ? "stunt" : "gt", level + 1);
      AppOptions o = options;
      o.headless = true;
      o.memoryStore = true;
      o.autopilot = true;
      o.ads = "off";
      o.services = "none";
      o.startScene = stunt ? "ImpossibleStunts" : "LevelsScene";
      // A fresh app with a store in memory for each level, so no stars, coins or purchases carry
      // over from the one before.
      GameApp app(o);
      // The car the levels are designed for: car 0 as a first run has it, the tutorial done.
      seedSetup(app, game::track::firstSetup());
      game::Prefs p(app.store());
      p.set(game::keys::TutStates, 16);
      p.set(stunt ? game::keys::SelectedLevel1 : game::keys::SelectedLevel, level);
      if (!app.start()) return kExitBadInput;
      engine::Runtime& rt = app.runtime();
      // The autopilot stops at the result; a level it cannot finish ends after ten minutes of play.
      while (rt.time().unscaledTime < 600.0) {
        auto* gp = game::GamePlayController::instance();
        if (gp && gp->resultShown()) break;
        rt.tick();
      }
      // Leaving the level for "Main" and running one more frame come before lastBytes() is read,
      // so that the recorder has seen the run end.
      rt.loadScene("Main");
      rt.tick();
      const auto& bytes = game::replay::ReplayRecorder::of(rt).lastBytes();
      std::string error;
      // The bytes are decoded again to read the result the recording itself holds. `finished` can
      // be true only if there were bytes, which is what lets *bytes be used below.
      auto replay = bytes ? game::replay::decode(*bytes, error) : std::nullopt;
      const bool finished = replay && replay->result.value("finished", false);
      const auto file = std::filesystem::path(dir) / (std::string(name) + ".replay");
      if (!finished) {
        std::cout << name << ": the autopilot did not finish; no replay written\n";
        ++failures;
        continue;
      }
      // A level the autopilot cannot finish is skipped and the rest go on, but a file that cannot
      // be written ends the whole recording, leaving the files already made.
      if (const std::string err = engine::writeWholeFile(file.string(), *bytes); !err.empty()) {
        std::cerr << "stuntline: cannot write \"" << file.string() << "\": " << err << "\n";
        return kExitBadInput;
      }
      ++written;
      std::printf("%s: %.3f s, %d coins, %zu bytes\n", name, replay->result.value("runTime", 0.0),
                  replay->result.value("coinsPicked", 0), bytes->size());
    }
  }
  std::cout << written << " replays written to " << dir << "\n";
  return failures == 0 ? kExitOk : kExitScriptFailed;
}

}  // namespace app
