// Puts the game together: the Runtime with its services (store, audio,
// platform, input, quality, clips), the game's scenes and the start scene.
// Both the windowed runner and the headless runner build one; so do tests.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/store/SaveLock.h"

namespace engine {
class DeferredAudioDevice;
class MachineSettings;
class PrefStore;
class Subsystem;
}  // namespace engine

namespace game {
struct ServicesSettings;
}

namespace game::track {
struct LevelDef;
}

namespace game::replay {
class FrameClock;
}

namespace app {

class GameApp;

struct AppOptions {
  bool headless = false;
  std::string startScene;                // empty: build position 0 (the splash)
  std::filesystem::path dataDir;         // empty: $XDG_DATA_HOME/stuntline (or ~/.local/share/stuntline)
  std::filesystem::path assetDir;        // empty: the source tree's assets/
  double step = 1.0 / 60.0;              // headless fixed frame step
  double seconds = -1.0;                 // headless: how long to run (game-independent, unscaled)
  std::string dumpState;                 // file, or "-" for standard output
  std::vector<std::string> dumpObjects;  // objects whose position and yaw the dump adds
  std::string script;                    // headless button script file
  std::string screenshot;                // PNG path
  double after = 0.0;                    // screenshot after this much game time
  int width = 1280, height = 720;
  bool sizeGiven = false;  // --size: else a window opens at the largest 16:9 its display's usable area holds
  double fpsCap = 0.0;     // window: frames per second (beats the machine's settings); 0: as they say
  // The machine's settings file (window, bindings, fps cap, log level), read by the window run;
  // empty: defaults in memory, nothing written (headless runs and tests).
  std::shared_ptr<engine::MachineSettings> machine;
  bool fullFrames = false;   // window, benchmarks: every frame drawn in full at the preset's own scale
  bool memoryStore = false;  // tests: nothing touches the disk
  bool autopilot = false;    // level scenes drive themselves (LevelAutopilot)
  std::string ads;  // ad networks' behaviour over assets/ads.json: file, always, no-fill, slow, flaky, never, late,
                    // off; empty: file windowed, off headless
  // Game services: "online" (the local platform signs in), "offline" (sign-in fails),
  // "reject" (signed in, every report refused) or "none". Empty: online in the window,
  // none headless.
  std::string services;
  // Another copy of the game holds the save: play on it without saving (the window's choice).
  bool saveReadOnly = false;
  // --level FILE: this level plays in its mode's level scene, on the player's cars and upgrades,
  // and nothing of the run is saved (a shipped level's stars and unlocks stay as they were).
  std::shared_ptr<const game::track::LevelDef> level;
  // Called once the app is made, before its start scene loads (a replay puts its playback in place).
  std::function<void(GameApp&)> beforeStart;
  // Window runs whose frames something else hands out (a replay): before each picture, how many
  // frames to run for it (0: the picture stands, as when paused); each is preceded by beforeFrame.
  std::function<int(engine::Runtime&)> framesPerPicture;
  std::function<void(engine::Runtime&)> beforeFrame;
};

// Thrown by GameApp when another copy of the game is playing the same save and the options did
// not ask to play on it read-only. The text names the data folder.
struct SaveInUse : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class GameApp {
 public:
  explicit GameApp(const AppOptions& options, std::unique_ptr<engine::Clock> clock = nullptr);
  ~GameApp();
  engine::Runtime& runtime() { return *runtime_; }
  engine::PrefStore& store() { return *store_; }
  // The Runtime's clock: a replay hands its recorded frame lengths to it.
  game::replay::FrameClock& frameClock() { return *frameClock_; }
  const AppOptions& options() const { return options_; }
  // Loads the start scene; returns false (with a logged message) if it is unknown.
  bool start();
  // Commits the store; called on quit and by the destructor. False when the
  // last changes could not be saved (the store has logged why).
  bool shutdown();

  // The window's sound card, opened once the first frame is on screen (probing the drivers can
  // take longer than the whole frame); sounds started before play from then on. Headless: nothing.
  void openSoundCard();

  static std::filesystem::path defaultDataDir();
  // Starts making the sound clips on a worker thread, so a runner can open its window meanwhile;
  // the first app waits for them. Calling it again does nothing.
  static void prepareClips();

 private:
  // The constructor's steps, in this order.
  void openStore();
  void installGameServices(const std::shared_ptr<game::ServicesSettings>& services, const std::string& mode);
  void installDevices();

  AppOptions options_;
  std::optional<engine::SaveLock> saveLock_;  // held for the app's life; outlives the store's last commit
  std::unique_ptr<engine::PrefStore> store_;
  std::unique_ptr<engine::Runtime> runtime_;
  game::replay::FrameClock* frameClock_ = nullptr;      // owned by the Runtime
  std::unique_ptr<engine::Subsystem> servicesSettle_;   // headless runs only; outlives the Runtime
  std::shared_ptr<engine::DeferredAudioDevice> sound_;  // window runs only, until the card is open
};

}  // namespace app
