// Records the level or free-drive run being played: per frame its length and
// every touch as the UI router receives it (the window's, a script's, the
// keys' and the autopilot's alike), the tilt and gamepad axes the car reads,
// plus the header the run started from and a ghost track of the car. One per
// app (a Runtime service and subsystem, made by beginRun); it writes the run
// to the replay library when the run's scene goes (or the app quits), and
// records nothing while a replay plays. DETERMINISM.md says what it relies on.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Subsystem.h"
#include "engine/input/Input.h"
#include "game/replay/ReplayFile.h"

namespace engine {
class Runtime;
class GameObject;
}  // namespace engine

namespace game::replay {

// What a run is: the level scenes' levels, or the free-drive map.
struct RunInfo {
  std::string kind;            // "level" or "free"
  std::string scene;           // the scene that plays it
  std::string mode;            // "gt", "stunt" or "free"
  int level = 0;               // level index 0..14 (0 in free drive)
  std::filesystem::path file;  // the level's data file
};
// The running level scene's run, from the stored level key, as the scene builder chooses it.
RunInfo levelRunInfo(engine::Runtime& rt, std::string_view sceneName);
RunInfo freeRunInfo(const std::filesystem::path& mapFile);

// The level file's name as a replay names it: relative to the asset folder ("levels/gt/level01.json").
std::string assetRelative(const std::filesystem::path& file, const std::filesystem::path& assetDir);
// The build that made this program (version and, when known, the source revision).
std::string buildVersion();

class ReplayRecorder : public engine::Subsystem {
 public:
  explicit ReplayRecorder(engine::Runtime& rt);
  ~ReplayRecorder() override;
  static ReplayRecorder& of(engine::Runtime& rt);

  // A run's scene was just built: its replay starts with the next frame.
  void begin(const RunInfo& info);
  bool recording() const { return recording_; }
  // Ends the run being recorded now (the app quits in the middle of it) and keeps it.
  void end(const char* how);
  // The last finished recording (also when nothing is written to disk).
  const std::optional<std::string>& lastBytes() const { return last_; }

  void pollEvents(engine::Runtime& rt) override;
  void afterFixedSteps(engine::Runtime& rt, float alpha) override;
  void render(engine::Runtime& rt) override;
  void sceneUnloading(engine::Runtime& rt) override;
  int order() const override { return kOrder; }
  // After the window's devices, before the router.
  static constexpr int kOrder = -50;

  // The car's pose as a number: a playback compares it to find where a run went its own way.
  static std::uint32_t poseCheck(engine::Runtime& rt);

 private:
  void onRoute(const std::vector<engine::Touch>& touches);
  void onAdAnswer(int ask, bool answer);
  void onAdScreen(const AdScreen& screen, bool asked);
  void onAdEvent(AdEvent e);
  void finish(const char* how);
  void updateResult();
  engine::Runtime& rt_;
  bool recording_ = false;
  bool full_ = false;
  Stage stage_ = Stage::BeforeFrame;
  RunInfo info_;
  nlohmann::json header_;
  nlohmann::json result_;
  FrameEncoder encoder_;
  std::optional<Frame> frame_;     // the frame being recorded
  std::vector<TouchEvent> early_;  // touches routed before the next frame began
  std::map<int, int> fingers_;     // router finger id -> finger in the recording
  std::vector<GhostSample> ghost_;
  double startTime_ = 0.0;
  double nextGhost_ = 0.0;
  glm::vec3 tilt_{0, -1, 0};
  PadState pad_;
  bool tiltAtStart_ = false;
  DriveState drive_;
  float mouseX_ = 0.0f, timeScale_ = 1.0f;
  glm::vec2 screen_{0.0f};
  float topBand_ = 0.0f;
  std::optional<AdScreen> askedScreen_;  // opened while a network was being asked: that answer's
  std::optional<std::string> last_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The level and free-drive scene builders call this where they add the autopilot: it records
// the run, or during a playback hangs the replay's feeder on `controller`.
void beginRun(engine::Runtime& rt, const RunInfo& info, engine::GameObject& controller);
// The app is quitting: a run still being recorded is kept as it stands.
void endRuns(engine::Runtime& rt);

}  // namespace game::replay
