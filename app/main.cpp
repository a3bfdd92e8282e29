// Entry point: parses the command line and hands over to the windowed, the
// headless, the screenshot or the drive-test runner.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "app/AssetLocation.h"
#include "app/DriveCommand.h"
#include "app/GameApp.h"
#include "app/HeadlessRunner.h"
#include "app/LevelCheckCommand.h"
#include "app/ReplayCommand.h"
#include "app/RunModes.h"
#include "app/WindowedRunner.h"
#include "engine/core/Log.h"
#include "engine/core/LogFile.h"
#include "engine/platform/MachineSettings.h"
#include "engine/render/FramePacer.h"
#include "game/flow/SceneNames.h"
#include "game/state/AssetFolder.h"
#include "game/track/Track.h"

namespace {

// A day of game time: longer runs are typing mistakes, and a huge one would never end.
constexpr double kMaxRunSeconds = 24 * 60 * 60;

// "-headless" would otherwise be read as the short flags -h -e -a ... and print the help.
bool isSingleDashLongOption(std::string_view arg) {
  if (arg.size() < 3 || arg[0] != '-' || arg[1] == '-') return false;
  double number = 0;
  const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), number);
  return ec != std::errc() || end != arg.data() + arg.size();  // "-0.5" is a (bad) value, not an option
}

// WIDTHxHEIGHT, each 16..8192; digits only, so "-5" cannot wrap and 4294967312 cannot overflow to 16.
bool parseSize(const std::string& size, int& width, int& height) {
  const size_t x = size.find_first_of("xX");
  if (x == std::string::npos) return false;
  const auto number = [](std::string_view text, int& out) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 16 && out <= 8192;
  };
  const std::string_view all(size);
  return number(all.substr(0, x), width) && number(all.substr(x + 1), height);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (isSingleDashLongOption(argv[i])) {
      std::cerr << "stuntline: \"" << argv[i] << "\" is not an option; long options take two dashes (-" << argv[i]
                << ")\n";
      return 2;
    }
  }
  CLI::App cli{"Stuntline: a car-stunt driving game"};
  cli.set_version_flag("--version", "stuntline " STUNTLINE_VERSION, "print the version and exit");
  // CLI11's range checks let "nan" through (every comparison with it is false): a NaN step
  // never advances the clock and a NaN length ends the run at once, reported as success.
  const CLI::Validator finite(
      [](std::string& s) -> std::string {
        char* end = nullptr;
        const double v = std::strtod(s.c_str(), &end);
        if (end == s.c_str() || *end != '\0' || !std::isfinite(v)) return "a finite number is required, got " + s;
        return {};
      },
      "FINITE");
  const CLI::Validator nonEmpty(
      [](std::string& s) -> std::string {
        return s.empty() ? std::string("an empty value is not allowed") : std::string();
      },
      "NONEMPTY");
  app::AppOptions o;
  std::string dataDir, assetDir, size;
  cli.add_flag("--headless", o.headless, "run without a window on a fixed clock");
  auto* sceneOpt = cli.add_option("--scene", o.startScene, "start scene (default: the splash)")->check(nonEmpty);
  cli.add_option("--data-dir", dataDir,
                 "where the saved game lives, with levels/ for levels of your own (default: $XDG_DATA_HOME/stuntline)")
      ->check(nonEmpty);
  cli.add_option("--assets", assetDir,
                 "the game's data folder (default: $STUNTLINE_ASSETS, else the installed ../share/stuntline beside "
                 "the binary)")
      ->check(nonEmpty);
  cli.add_option("--step", o.step, "headless frame step in seconds (default 1/60)")
      ->check(finite)
      ->check(CLI::Range(0.0005, 0.5));
  cli.add_option("--seconds", o.seconds, "headless: how long to run (default: the script's length, or 10)")
      ->check(finite)
      ->check(CLI::Range(0.0, kMaxRunSeconds));
  cli.add_option("--dump-state", o.dumpState, "write scene, time and every saved key as JSON at exit (- = stdout)")
      ->check(nonEmpty);
  cli.add_option("--script", o.script, "headless: timed button presses and checks, one per line")->check(nonEmpty);
  cli.add_option("--screenshot", o.screenshot, "write a PNG of --scene after --after seconds of game time")
      ->check(nonEmpty);
  cli.add_option("--after", o.after, "screenshot: game seconds to run first")
      ->check(finite)
      ->check(CLI::Range(0.0, kMaxRunSeconds));
  cli.add_option("--size", size,
                 "screenshot: WIDTHxHEIGHT (default 1280x720); window: a one-off size, not remembered (default: "
                 "where the last run left it, first the largest 16:9 the display holds)")
      ->check(nonEmpty);
  cli.add_option("--ads", o.ads,
                 "how the local ad networks answer, over assets/ads.json: always, no-fill, slow, flaky, never, late, "
                 "or off (no ads)")
      ->check(CLI::IsMember({"file", "always", "no-fill", "slow", "flaky", "never", "late", "off"}));
  std::string dumpObjects;
  cli.add_option("--dump-objects", dumpObjects,
                 "with --dump-state: NAME,... objects whose world position and yaw are added");
  cli.add_option("--services", o.services,
                 "game services: online (signs in), offline (sign-in fails), reject (reports refused) or none "
                 "(default: online in the window, none headless)")
      ->check(CLI::IsMember({"online", "offline", "reject", "none"}));
  cli.add_flag("--autopilot", o.autopilot,
               "the level and free-drive scenes drive themselves: route, nitro, the tutorial's nitro hint, "
               "\"Claim\", then they stop at the result");
  // Range checks let NaN through, hence `finite` first; 0 would mean an uncapped busy loop.
  std::string logLevel;
  cli.add_option("--log-level", logLevel, "what the terminal shows: debug, info, warn (the default) or error")
      ->check(CLI::IsMember({"debug", "info", "warn", "error"}));
  cli.add_option("--fps-cap", o.fpsCap, "window: frames per second, 5..1000 (default: the display's refresh, or 60)")
      ->check(finite)
      ->check(CLI::Range(engine::FramePacer::kMinHz, engine::FramePacer::kMaxHz));
  std::string levelFile;
  // A level file starts its own scene.
  cli.add_option("--level", levelFile,
                 "play this level file in its mode's level scene (window, --headless or --screenshot), on the "
                 "saved cars; nothing of the run is saved")
      ->check(nonEmpty)
      ->excludes(sceneOpt);
  bool driveTest = false;
  app::DriveTestOptions drive;
  auto* driveTestOpt =
      cli.add_flag("--drive-test", driveTest,
                   "autopilot drives the test course; prints one line of JSON, or with --screenshot FILE --after "
                   "SECONDS [--car N] [--size WxH] writes a PNG from the chase camera at that moment");
  cli.add_option("--car", drive.car, "drive test: car template index 0..9")
      ->check(CLI::Range(0, 9))
      ->needs(driveTestOpt);
  app::LevelCheckOptions levelCheck;
  auto* checkLevels = cli.add_option("--check-levels", levelCheck.files,
                                     "validate level files (default: all thirty) and drive each with the autopilot; "
                                     "one line per level")
                          ->expected(0, -1);
  cli.add_option("--check-setup", levelCheck.setup,
                 "level check: first (car 0 at first-run values), tutorial (car 0 after the tutorial's purchases), "
                 "car:N:stock, car:N:full, best (car 9 fully upgraded), both (first and best, the default) or "
                 "career (a player's run from a fresh save)")
      ->needs(checkLevels);
  std::string replayFile;
  cli.add_option("--replay", replayFile,
                 "play a recorded run (replays/ in the data dir): in a window, or with --headless on the recorded "
                 "frames, printing whether it ends as recorded")
      ->check(nonEmpty);
  std::string recordReplays;
  cli.add_option("--record-replays", recordReplays,
                 "drive every shipped level with the autopilot (car 0 at first-run values) and write each run's "
                 "replay into this folder (the repository keeps them in tests/replays)")
      ->check(nonEmpty);
  cli.footer(
      "Examples:\n"
      "  stuntline --headless --scene Main --seconds 5 --dump-state -\n"
      "  stuntline --screenshot garage.png --scene Main --after 1\n"
      "  stuntline --drive-test --car 3\n"
      "  stuntline --headless --replay ~/.local/share/stuntline/replays/best-gt-01.replay --dump-state -\n"
      "  stuntline --check-levels --check-setup first\n"
      "  stuntline --level my-level.json\n"
      "  stuntline --check-levels my-level.json --screenshot jump.png --after 12\n"
      "  cp my-level.json ~/.local/share/stuntline/levels/\n"
      "  stuntline --drive-test --screenshot jump.png --after 6.9 --car 0 --size 1280x720");
  app::enforceRunModes(cli);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? 0 : 2;
  }
  if (engine::LogLevel level; !logLevel.empty() && engine::parseLogLevel(logLevel, level)) {
    engine::setTerminalLevel(level);
    if (level < engine::LogLevel::Info) engine::setLogLevel(level);
  }
  o.dataDir = dataDir;
  for (std::size_t at = 0; !dumpObjects.empty() && at <= dumpObjects.size();) {
    std::size_t comma = std::min(dumpObjects.find(',', at), dumpObjects.size());
    if (comma > at) o.dumpObjects.push_back(dumpObjects.substr(at, comma - at));
    at = comma + 1;
  }
  o.sizeGiven = cli.count("--size") > 0;
  if (cli.count("--size") && !parseSize(size, o.width, o.height)) {
    std::cerr << "stuntline: --size expects WIDTHxHEIGHT between 16 and 8192, got \"" << size << "\"\n";
    return 2;
  }
  // One asset folder for the whole run, checked before anything reads from it.
  const app::AssetFolderResult assets = app::findAssetFolder(app::assetPlacesHere(assetDir), STUNTLINE_VERSION);
  if (!assets.error.empty()) {
    std::cerr << "stuntline: " << assets.error << "\n";
    return 2;
  }
  game::setAssetFolder(assets.folder);
  o.assetDir = assets.folder;
  if (!levelFile.empty()) {
    try {
      auto level = std::make_shared<const game::track::LevelDef>(game::track::loadLevelFile(levelFile));
      o.startScene = std::string(level->mode == game::track::Mode::Stunt ? game::scenes::ImpossibleStunts
                                                                         : game::scenes::LevelsScene);
      o.level = std::move(level);
    } catch (const std::exception& e) {
      std::cerr << "stuntline: " << e.what() << "\n";
      return 2;
    }
  }
  if (!recordReplays.empty()) return app::recordShippedReplays(o, recordReplays);
  if (!replayFile.empty())
    return o.headless ? app::runReplayHeadless(o, replayFile) : app::runReplayWindowed(o, replayFile);
  if (checkLevels->count() > 0 && !o.screenshot.empty())
    return app::runLevelScreenshot(levelCheck, o.screenshot, o.after, o.width, o.height);
  if (checkLevels->count() > 0) return app::runLevelCheck(levelCheck, std::cout);
  if (driveTest && !o.screenshot.empty())
    return app::runDriveScreenshot({drive, o.screenshot, o.after, o.width, o.height});
  if (driveTest) return app::runDriveTest(drive);
  if (!o.screenshot.empty()) return app::runScreenshot(o);
  if (o.headless) return app::runHeadless(o);
  // A windowed run keeps its own log file, info lines and all; the terminal stays quiet.
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  const std::filesystem::path stateDir = state && *state ? std::filesystem::path(state)
                                         : home && *home ? std::filesystem::path(home) / ".local/state"
                                                         : std::filesystem::path();
  if (!stateDir.empty())
    if (std::string err = engine::openLogFile(stateDir / "stuntline"); !err.empty()) engine::logWarn("log: ", err);
  // The machine's own choices; --log-level and --fps-cap beat them.
  const auto machineFile = engine::MachineSettings::defaultFile();
  o.machine = std::make_shared<engine::MachineSettings>(
      machineFile.empty() ? engine::MachineSettings() : engine::MachineSettings::load(machineFile));
  if (o.machine->logLevel && logLevel.empty()) {
    engine::setTerminalLevel(*o.machine->logLevel);
    if (*o.machine->logLevel < engine::LogLevel::Info) engine::setLogLevel(*o.machine->logLevel);
  }
  return app::runWindowed(o);
}
