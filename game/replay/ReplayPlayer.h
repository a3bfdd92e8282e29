// Plays a recorded run back into the real level or free-drive scene: the
// recorded frame lengths go to the FrameClock, the recorded touches go through
// the UI router again at the point of the frame where they first arrived, and
// the recorded tilt and gamepad axes into Input; the window's own touches and
// keys do not reach the game meanwhile. The runner that plays a replay makes
// it (a Runtime service and subsystem) before the run's scene is built; the
// scene's beginRun() attaches it. It drives nothing itself: no autopilot runs.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Subsystem.h"
#include "engine/input/Input.h"
#include "engine/vehicle/CarDriver.h"
#include "game/replay/ReplayFile.h"
#include "game/replay/ReplayRecorder.h"

namespace engine {
class PrefStore;
}

namespace game::replay {

class FrameClock;

// Whether a replay can be played by this build on these assets: empty when it can, else what is
// wrong, naming the header field. What only may change the result is added to `warnings`.
std::string checkReplay(const ReplayFile& replay, const std::filesystem::path& assetDir,
                        std::vector<std::string>& warnings);
// The recorded save, written into a (fresh, in-memory) store before the run's scene loads.
void seedStore(const ReplayFile& replay, engine::PrefStore& store);

// Drives the car with the recorded controls while the recording's car was driven by something
// other than the player's driver (an autopilot): put on the car by the playback.
class ReplayDriver : public engine::CarDriver {
 public:
  DriveState controls;
  void drive(engine::CarController& car, engine::CarControls& c) override;
};

class ReplayPlayback : public engine::Subsystem {
 public:
  ReplayPlayback(ReplayFile replay, FrameClock& clock);
  ~ReplayPlayback() override;
  static ReplayPlayback* of(const engine::Runtime& rt);
  // Makes the playback and registers it as rt's service and subsystem.
  static ReplayPlayback& install(engine::Runtime& rt, ReplayFile replay, FrameClock& clock);

  const ReplayFile& replay() const { return replay_; }
  // A window follows its own size (touches are scaled to it); headless takes the recorded one.
  bool followRecordedScreen = true;
  // A window keeps what its devices did for the viewer's keys (the game never sees it).
  bool keepWindowInput = false;
  // The window's input of the last frame played, or the live Input when no frame ran since.
  const engine::Input& windowInput(engine::Runtime& rt);

  // Called by beginRun when the run's scene has been built.
  void attach(engine::Runtime& rt, const RunInfo& info, engine::GameObject& controller);
  bool attached() const { return attached_; }
  // Between frames: the next recorded frame's length and the touches that came before it.
  // False once every recorded frame has been handed out.
  bool beforeFrame(engine::Runtime& rt);
  bool done() const { return next_ >= replay_.frames.size(); }
  std::size_t framesPlayed() const { return next_; }
  // The touches of the current frame that came during its behaviours (the feeder's update).
  void feedInFrame(engine::Runtime& rt);
  // The first frame whose car pose or time scale differs from the recording's, if any.
  const std::optional<std::string>& divergence() const { return divergence_; }
  // Runs when the replayed scene is about to go (what it showed last is still there).
  std::function<void(engine::Runtime&)> onRunEnd;
  bool runEnded() const { return runEnded_; }

  void pollEvents(engine::Runtime& rt) override;
  void sceneUnloading(engine::Runtime& rt) override;
  int order() const override { return ReplayRecorder::kOrder; }

 private:
  void send(engine::Runtime& rt, const TouchEvent& e);
  void steer(engine::Runtime& rt);
  // The ad networks' stand-in: the answer the recording had for this ask in this frame.
  bool answerAd(engine::Runtime& rt, int ask);
  void standInForAds(engine::Runtime& rt, bool on);
  ReplayFile replay_;
  FrameClock& clock_;
  RunInfo info_;
  bool attached_ = false;
  bool runEnded_ = false;
  std::size_t next_ = 0;
  std::optional<std::size_t> current_;
  std::map<int, int> fingers_;  // finger in the recording -> router finger
  glm::vec2 screen_{1280, 720};
  glm::vec3 tilt_{0, -1, 0};
  PadState pad_;
  DriveState drive_;
  engine::Handle<ReplayDriver> driver_;
  float mouseX_ = 0.0f;
  std::optional<std::string> divergence_;
  std::vector<bool> adsUsed_;  // the current frame's ad events already handed out
  bool adsStandIn_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  engine::Input window_;
  bool windowFresh_ = false;
};

// Hung on the run's controller where the autopilot would be: its update sends the touches the
// recording saw arrive during the frame's behaviours, at the same place in the frame.
class ReplayFeeder : public engine::Behaviour {
 public:
  void update() override;
};

}  // namespace game::replay
