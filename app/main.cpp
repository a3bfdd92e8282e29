// Entry point: parses the command line and hands over to the windowed, the
// headless, the screenshot or the drive-test runner.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "app/GameApp.h"
#include "app/HeadlessRunner.h"
#if __has_include("app/WindowedRunner.h")
#include "app/WindowedRunner.h"
#include "engine/render/FramePacer.h"
#define STUNTLINE_HAS_WINDOW 1
#endif
#if __has_include("app/DriveCommand.h")
#include "app/DriveCommand.h"
#define STUNTLINE_HAS_DRIVE 1
#endif

int main(int argc, char** argv) {
  CLI::App cli{"Stuntline: a car-stunt driving game"};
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
  app::AppOptions o;
  std::string dataDir, assetDir, size;
  cli.add_flag("--headless", o.headless, "run without a window on a fixed clock");
  cli.add_option("--scene", o.startScene, "start scene (default: the splash)");
  cli.add_option("--data-dir", dataDir, "where the saved game lives (default: $XDG_DATA_HOME/stuntline)");
  cli.add_option("--assets", assetDir, "the game's data folder (default: the source tree's assets/)");
  cli.add_option("--step", o.step, "headless frame step in seconds (default 1/60)")->check(finite)->check(CLI::Range(0.0005, 0.5));
  cli.add_option("--seconds", o.seconds, "headless: how long to run (default: the script's length, or 10)")
      ->check(finite)->check(CLI::NonNegativeNumber);
  cli.add_option("--dump-state", o.dumpState, "write scene, time and every saved key as JSON at exit (- = stdout)");
  cli.add_option("--script", o.script, "headless: timed button presses and checks, one per line");
  cli.add_option("--screenshot", o.screenshot, "write a PNG of --scene after --after seconds of game time");
  cli.add_option("--after", o.after, "screenshot: game seconds to run first")->check(finite)->check(CLI::NonNegativeNumber);
  cli.add_option("--size", size, "screenshot: WIDTHxHEIGHT (default 1280x720)");
#ifdef STUNTLINE_HAS_WINDOW
  // Range checks let NaN through, hence `finite` first; 0 would mean an uncapped busy loop.
  cli.add_option("--fps-cap", o.fpsCap, "window: frames per second, 5..1000 (default: the display's refresh, or 60)")
      ->check(finite)
      ->check(CLI::Range(engine::FramePacer::kMinHz, engine::FramePacer::kMaxHz));
#endif
#ifdef STUNTLINE_HAS_DRIVE
  bool driveTest = false;
  app::DriveTestOptions drive;
  cli.add_flag("--drive-test", driveTest,
               "autopilot drives the test course; prints one line of JSON, or with --screenshot FILE --after "
               "SECONDS [--car N] [--size WxH] writes a PNG from the chase camera at that moment");
  cli.add_option("--car", drive.car, "drive test: car template index 0..9")->check(CLI::Range(0, 9));
#endif
#ifdef STUNTLINE_HAS_DRIVE
  cli.footer(
      "Examples:\n"
      "  stuntline --headless --scene Main --seconds 5 --dump-state -\n"
      "  stuntline --screenshot garage.png --scene Main --after 1\n"
      "  stuntline --drive-test --car 3\n"
      "  stuntline --drive-test --screenshot jump.png --after 6.9 --car 0 --size 1280x720");
#endif
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? 0 : 2;
  }
  o.dataDir = dataDir;
  o.assetDir = assetDir;
  if (!size.empty()) {
    unsigned w = 0, h = 0;
    char x = 0;
    int used = 0;
    // %n catches trailing garbage ("1280x720junk"); digits only, as %u would take "-5" and wrap it.
    const bool digits = size.find_first_not_of("0123456789xX") == std::string::npos;
    if (!digits || std::sscanf(size.c_str(), "%u%c%u%n", &w, &x, &h, &used) != 3 || used != int(size.size()) ||
        (x != 'x' && x != 'X') || w < 16 || h < 16 || w > 8192 || h > 8192) {
      std::cerr << "stuntline: --size expects WIDTHxHEIGHT between 16 and 8192, got \"" << size << "\"\n";
      return 2;
    }
    o.width = int(w);
    o.height = int(h);
  }
#ifdef STUNTLINE_HAS_DRIVE
  if (driveTest && !o.screenshot.empty()) {
#ifdef STUNTLINE_HAS_WINDOW
    return app::runDriveScreenshot({drive, o.screenshot, o.after, o.width, o.height});
#else
    std::cerr << "stuntline: this build has no renderer for screenshots\n";
    return 2;
#endif
  }
  if (driveTest) return app::runDriveTest(drive);
#endif
  if (!o.screenshot.empty()) {
#ifdef STUNTLINE_HAS_WINDOW
    return app::runScreenshot(o);
#else
    std::cerr << "stuntline: this build has no renderer for screenshots\n";
    return 2;
#endif
  }
  if (o.headless) return app::runHeadless(o);
#ifdef STUNTLINE_HAS_WINDOW
  return app::runWindowed(o);
#else
  std::cerr << "stuntline: this build has no window yet; use --headless\n";
  return 2;
#endif
}
