// `stuntline --drive-test`: one car of cars.json driven by the autopilot over
// the vehicle package's test course, headless on the fixed 1/60 clock, as
// fast as the machine goes. Prints one JSON line; exit 0 when the car got to
// the end trigger. With --screenshot it draws the same drive instead: a PNG
// from the chase camera after --after seconds. Builds its own engine-only
// Runtime (no game, no store).
#pragma once
#include <filesystem>
#include <iosfwd>
#include <string>

namespace app {

struct DriveTestOptions {
  int car = 0;                     // index into cars.json
  double maxSeconds = 60.0;        // game seconds before giving up
  std::filesystem::path carsFile;  // empty: the assets' cars.json
  bool boost = false;              // let the autopilot use the nitro
};

struct DriveShotOptions {
  DriveTestOptions drive;
  std::string file;    // PNG path
  double after = 0.0;  // game seconds of driving before the picture
  int width = 1280, height = 720;
};

struct DriveTestResult {
  double time = 0.0;  // game seconds until the end trigger (or the time-out)
  double topSpeedKmh = 0.0;
  bool reachedEnd = false;
  std::string car;
  int carIndex = 0;
};

// Throws engine::CarDataError for a bad cars file, std::out_of_range for a bad index.
DriveTestResult driveTest(const DriveTestOptions& options);
// Prints the result line on `out`, or a message on stderr; 0 reached, 1 not reached, 2 bad input.
int runDriveTest(const DriveTestOptions& options, std::ostream& out);
int runDriveTest(const DriveTestOptions& options);
// Exit codes: 0 written, 2 bad input or the PNG failed, 3 no window or OpenGL 3.3 context.
int runDriveScreenshot(const DriveShotOptions& options);

}  // namespace app
