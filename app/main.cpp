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
  // At least three characters and no second dash, so "-", "-h" and "--size" pass through to CLI11
  // untouched.
  if (arg.size() < 3 || arg[0] != '-' || arg[1] == '-') return false;
  double number = 0;
  // The whole argument must be read as a number to count as a value: "-headless" fails at once and
  // "-5x" stops at the x, so both are treated as misspelt options.
  const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), number);
  return ec != std::errc() || end != arg.data() + arg.size();  // "-0.5" is a (bad) value, not an option
}

// WIDTHxHEIGHT, each 16..8192; digits only, so "-5" cannot wrap and 4294967312 cannot overflow to 16.
bool parseSize(const std::string& size, int& width, int& height) {
  // Only the first x splits the text. In "1280x720x3" the second one stays in the height part,
  // where the digit check refuses it.
  const size_t x = size.find_first_of("xX");
  if (x == std::string::npos) return false;
  const auto number = [](std::string_view text, int& out) {
    // Five digits at most, so the value (up to 99999) fits an int before the range check. Leading
    // zeros are accepted: "00720" is 720.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 16 && out <= 8192;
  };
  const std::string_view all(size);
  // For "1280x" the second part starts at the end of the string and is empty, which is refused.
  // The outputs may already be written when this returns false, so a caller must not use them
  // then.
  return number(all.substr(0, x), width) && number(all.substr(x + 1), height);
}

// Everything the command line fills in, the options' targets and the ones main still reads.
struct CommandLine {
  // CLI11 options keep references into this struct, so it has to stay in place from the moment the
  // options are added until parsing is over.
  app::AppOptions o;
  // For most of these, empty text means "not given"; takeOptions and run choose their path by it.
  std::string dataDir, assetDir, size, dumpObjects, logLevel, levelFile, replayFile, recordReplays;
  bool driveTest = false;
  app::DriveTestOptions drive;
  app::LevelCheckOptions levelCheck;
  // Set by addRunOptions and read by addCommandOptions to make --level and --scene exclude each
  // other, so the two must be called in that order.
  CLI::Option* sceneOpt = nullptr;
  // Set by addCommandOptions. run() dereferences it without a null check.
  CLI::Option* checkLevels = nullptr;
};

// Looks at the raw arguments, values included, so a value such as "-foo" after an option is
// refused too. Returns true when it has printed a refusal.
bool refuseSingleDashLongOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    // After a bare "--" the rest is positional by convention, so a leading dash there means
    // nothing.
    if (std::strcmp(argv[i], "--") == 0) break;
    if (isSingleDashLongOption(argv[i])) {
      // The extra dash in front of the argument spells the correction: "-headless" is answered
      // with "--headless".
      std::cerr << "stuntline: \"" << argv[i] << "\" is not an option; long options take two dashes (-" << argv[i]
                << ")\n";
      return true;
    }
  }
  return false;
}

// CLI11's range checks let "nan" through (every comparison with it is false): a NaN step
// never advances the clock and a NaN length ends the run at once, reported as success.
CLI::Validator finiteNumber() {
  return CLI::Validator(
      [](std::string& s) -> std::string {
        char* end = nullptr;
        const double v = std::strtod(s.c_str(), &end);
        // Three refusals: nothing numeric at the start (the empty string too), text left over as
        // in "5s", and nan, inf or an overflow such as "1e999", which strtod turns into infinity.
        if (end == s.c_str() || *end != '\0' || !std::isfinite(v)) return "a finite number is required, got " + s;
        // An empty message is how a CLI11 validator reports success.
        return {};
      },
      "FINITE");
}

// Without this check an explicit empty value, say --replay "", would look the same to run() as an
// option that was never given, and another mode would start silently.
CLI::Validator nonEmptyText() {
  return CLI::Validator(
      [](std::string& s) -> std::string {
        return s.empty() ? std::string("an empty value is not allowed") : std::string();
      },
      "NONEMPTY");
}

// Binds each option to a field of `c`; values land there only when main calls parse. Checks run in
// the order they are chained.
void addRunOptions(CLI::App& cli, CommandLine& c) {
  const CLI::Validator finite = finiteNumber();
  const CLI::Validator nonEmpty = nonEmptyText();
  cli.add_flag("--headless", c.o.headless, "run without a window on a fixed clock");
  c.sceneOpt = cli.add_option("--scene", c.o.startScene, "start scene (default: the splash)")->check(nonEmpty);
  cli.add_option("--data-dir", c.dataDir,
                 "where the saved game lives, with levels/ for levels of your own (default: $XDG_DATA_HOME/stuntline)")
      ->check(nonEmpty);
  cli.add_option("--assets", c.assetDir,
                 "the game's data folder (default: $STUNTLINE_ASSETS, else the installed ../share/stuntline beside "
                 "the binary)")
      ->check(nonEmpty);
  cli.add_option("--step", c.o.step, "headless frame step in seconds (default 1/60)")
      ->check(finite)
      ->check(CLI::Range(0.0005, 0.5));
  cli.add_option("--seconds", c.o.seconds, "headless: how long to run (default: the script's length, or 10)")
      ->check(finite)
      ->check(CLI::Range(0.0, kMaxRunSeconds));
  cli.add_option("--dump-state", c.o.dumpState, "write scene, time and every saved key as JSON at exit (- = stdout)")
      ->check(nonEmpty);
  cli.add_option("--script", c.o.script, "headless: timed button presses and checks, one per line")->check(nonEmpty);
  cli.add_option("--screenshot", c.o.screenshot, "write a PNG of --scene after --after seconds of game time")
      ->check(nonEmpty);
  cli.add_option("--after", c.o.after, "screenshot: game seconds to run first")
      ->check(finite)
      ->check(CLI::Range(0.0, kMaxRunSeconds));
  // Taken as plain text because width and height share one option; takeOptions splits it with
  // parseSize and refuses a bad one.
  cli.add_option("--size", c.size,
                 "screenshot: WIDTHxHEIGHT (default 1280x720); window: a one-off size, not remembered (default: "
                 "where the last run left it, first the largest 16:9 the display holds)")
      ->check(nonEmpty);
  cli.add_option("--ads", c.o.ads,
                 "how the local ad networks answer, over assets/ads.json: always, no-fill, slow, flaky, never, late, "
                 "or off (no ads)")
      ->check(CLI::IsMember({"file", "always", "no-fill", "slow", "flaky", "never", "late", "off"}));
  cli.add_option("--dump-objects", c.dumpObjects,
                 "with --dump-state: NAME,... objects whose world position and yaw are added");
  cli.add_option("--services", c.o.services,
                 "game services: online (signs in), offline (sign-in fails), reject (reports refused) or none "
                 "(default: online in the window, none headless)")
      ->check(CLI::IsMember({"online", "offline", "reject", "none"}));
  cli.add_flag("--autopilot", c.o.autopilot,
               "the level and free-drive scenes drive themselves: route, nitro, the tutorial's nitro hint, "
               "\"Claim\", then they stop at the result");
  // Range checks let NaN through, hence `finite` first; 0 would mean an uncapped busy loop.
  cli.add_option("--log-level", c.logLevel, "what the terminal shows: debug, info, warn (the default) or error")
      ->check(CLI::IsMember({"debug", "info", "warn", "error"}));
  cli.add_option("--fps-cap", c.o.fpsCap, "window: frames per second, 5..1000 (default: the display's refresh, or 60)")
      ->check(finite)
      ->check(CLI::Range(engine::FramePacer::kMinHz, engine::FramePacer::kMaxHz));
}

// The one-shot commands: a level file, the drive test, the level check and the replays.
void addCommandOptions(CLI::App& cli, CommandLine& c) {
  const CLI::Validator nonEmpty = nonEmptyText();
  // A level file starts its own scene.
  cli.add_option("--level", c.levelFile,
                 "play this level file in its mode's level scene (window, --headless or --screenshot), on the "
                 "saved cars; nothing of the run is saved")
      ->check(nonEmpty)
      ->excludes(c.sceneOpt);
  // The handle is kept so that --car can demand this flag.
  auto* driveTestOpt =
      cli.add_flag("--drive-test", c.driveTest,
                   "autopilot drives the test course; prints one line of JSON, or with --screenshot FILE --after "
                   "SECONDS [--car N] [--size WxH] writes a PNG from the chase camera at that moment");
  cli.add_option("--car", c.drive.car, "drive test: car template index 0..9")
      ->check(CLI::Range(0, 9))
      ->needs(driveTestOpt);
  // Any number of files may follow, including none, so run() asks count() whether the option was
  // given instead of looking at the list.
  c.checkLevels = cli.add_option("--check-levels", c.levelCheck.files,
                                 "validate level files (default: all thirty) and drive each with the autopilot; "
                                 "one line per level")
                      ->expected(0, -1);
  cli.add_option("--check-setup", c.levelCheck.setup,
                 "level check: first (car 0 at first-run values), tutorial (car 0 after the tutorial's purchases), "
                 "car:N:stock, car:N:full, best (car 9 fully upgraded), both (first and best, the default) or "
                 "career (a player's run from a fresh save)")
      ->needs(c.checkLevels);
  cli.add_option("--replay", c.replayFile,
                 "play a recorded run (replays/ in the data dir): in a window, or with --headless on the recorded "
                 "frames, printing whether it ends as recorded")
      ->check(nonEmpty);
  cli.add_option("--record-replays", c.recordReplays,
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
}

// The parsed values into the run's options; 2 when one of them, or the asset folder, is refused.
int takeOptions(const CLI::App& cli, CommandLine& c) {
  // Reads results that exist only after a successful parse. A refusal prints its reason here, and
  // main returns the 2 unchanged.
  app::AppOptions& o = c.o;
  if (engine::LogLevel level; !c.logLevel.empty() && engine::parseLogLevel(c.logLevel, level)) {
    engine::setTerminalLevel(level);
    // Only a level below Info changes the overall log level as well. With "error", for instance,
    // just the terminal's threshold moves.
    if (level < engine::LogLevel::Info) engine::setLogLevel(level);
  }
  o.dataDir = c.dataDir;
  // Splits at commas and drops empty names. For "A,,B": A is taken at 0, the empty piece at 2 is
  // skipped, B is taken at 3, then `at` becomes 5, past the size of 4, and the loop ends.
  for (std::size_t at = 0; !c.dumpObjects.empty() && at <= c.dumpObjects.size();) {
    std::size_t comma = std::min(c.dumpObjects.find(',', at), c.dumpObjects.size());
    if (comma > at) o.dumpObjects.push_back(c.dumpObjects.substr(at, comma - at));
    at = comma + 1;
  }
  // Recorded separately because width and height alone cannot tell a size typed by the user from
  // the defaults.
  o.sizeGiven = cli.count("--size") > 0;
  if (cli.count("--size") && !parseSize(c.size, o.width, o.height)) {
    std::cerr << "stuntline: --size expects WIDTHxHEIGHT between 16 and 8192, got \"" << c.size << "\"\n";
    return 2;
  }
  // One asset folder for the whole run, checked before anything reads from it.
  const app::AssetFolderResult assets = app::findAssetFolder(app::assetPlacesHere(c.assetDir), STUNTLINE_VERSION);
  if (!assets.error.empty()) {
    std::cerr << "stuntline: " << assets.error << "\n";
    return 2;
  }
  // The same folder goes into the game's global setting and into the options; the two must stay
  // equal.
  game::setAssetFolder(assets.folder);
  o.assetDir = assets.folder;
  if (!c.levelFile.empty()) {
    // Loading reports trouble by throwing. It is caught here so a bad level file ends with a
    // message and exit code 2, before any window or run has started.
    try {
      auto level = std::make_shared<const game::track::LevelDef>(game::track::loadLevelFile(c.levelFile));
      // The level's mode picks the scene: Stunt gets its own, everything else goes to LevelsScene.
      // This overwrites startScene, which is why --level cannot be combined with --scene.
      o.startScene = std::string(level->mode == game::track::Mode::Stunt ? game::scenes::ImpossibleStunts
                                                                         : game::scenes::LevelsScene);
      // Moved last, since the lines above still read the mode through `level`.
      o.level = std::move(level);
    } catch (const std::exception& e) {
      std::cerr << "stuntline: " << e.what() << "\n";
      return 2;
    }
  }
  return 0;
}

// `logLevel` is the raw --log-level text; empty means the user left the choice to the machine's
// settings.
int runInWindow(app::AppOptions& o, const std::string& logLevel) {
  // A windowed run keeps its own log file, info lines and all; the terminal stays quiet.
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  // A variable that is set but empty counts as unset. With only HOME=/home/player the log goes
  // under /home/player/.local/state/stuntline; with neither variable the path stays empty and no
  // log file is opened.
  const std::filesystem::path stateDir = state && *state ? std::filesystem::path(state)
                                         : home && *home ? std::filesystem::path(home) / ".local/state"
                                                         : std::filesystem::path();
  // A log file that cannot be opened costs a warning, not the run.
  if (!stateDir.empty())
    if (std::string err = engine::openLogFile(stateDir / "stuntline"); !err.empty()) engine::logWarn("log: ", err);
  // The machine's own choices; --log-level and --fps-cap beat them.
  const auto machineFile = engine::MachineSettings::defaultFile();
  // Without a settings path the defaults stand in, so `machine` is never null for the windowed
  // run.
  o.machine = std::make_shared<engine::MachineSettings>(
      machineFile.empty() ? engine::MachineSettings() : engine::MachineSettings::load(machineFile));
  // takeOptions has already applied --log-level, so the stored level may only act when that option
  // was absent.
  if (o.machine->logLevel && logLevel.empty()) {
    engine::setTerminalLevel(*o.machine->logLevel);
    if (*o.machine->logLevel < engine::LogLevel::Info) engine::setLogLevel(*o.machine->logLevel);
  }
  return app::runWindowed(o);
}

// The one-shot commands first, then a screenshot, a headless run or the window.
int run(CommandLine& c) {
  // The order of the tests is the precedence: the first match returns, and the window is what
  // remains when nothing else was asked for.
  app::AppOptions& o = c.o;
  if (!c.recordReplays.empty()) return app::recordShippedReplays(o, c.recordReplays);
  if (!c.replayFile.empty())
    return o.headless ? app::runReplayHeadless(o, c.replayFile) : app::runReplayWindowed(o, c.replayFile);
  // Must precede the plain level check, which would otherwise return first and leave the
  // screenshot unwritten. The drive test below has the same pairing.
  if (c.checkLevels->count() > 0 && !o.screenshot.empty())
    return app::runLevelScreenshot(c.levelCheck, o.screenshot, o.after, o.width, o.height);
  if (c.checkLevels->count() > 0) return app::runLevelCheck(c.levelCheck, std::cout);
  if (c.driveTest && !o.screenshot.empty())
    return app::runDriveScreenshot({c.drive, o.screenshot, o.after, o.width, o.height});
  if (c.driveTest) return app::runDriveTest(c.drive);
  // Stands before the headless test, so a run that reaches this point with both settings takes the
  // picture.
  if (!o.screenshot.empty()) return app::runScreenshot(o);
  if (o.headless) return app::runHeadless(o);
  return runInWindow(o, c.logLevel);
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the parser, which would split such an argument into short flags.
  if (refuseSingleDashLongOptions(argc, argv)) return 2;
  CLI::App cli{"Stuntline: a car-stunt driving game"};
  cli.set_version_flag("--version", "stuntline " STUNTLINE_VERSION, "print the version and exit");
  CommandLine c;
  addRunOptions(cli, c);
  addCommandOptions(cli, c);
  // Called when both groups of options are registered, and before parse, so it is handed the
  // complete set.
  app::enforceRunModes(cli);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also throws for --help and --version; exit() prints the text and returns 0 for those.
    // Its various error codes are folded into the single 2.
    return cli.exit(e) == 0 ? 0 : 2;
  }
  if (const int refused = takeOptions(cli, c); refused != 0) return refused;
  return run(c);
}
