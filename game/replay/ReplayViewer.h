// The window's controls over a replay being played: Space pauses, 1, 2 and 3
// play at half, normal and double speed, O switches to a free orbit camera
// that the arrow keys or a drag of the mouse turn and PageUp/PageDown or the
// wheel move in and out (the level's own chase camera otherwise; a drag or a
// turn of the wheel switches to the orbit), Esc closes. A line of text along
// the top says so.
// The replay command makes it once the replay's scene is built; it owns the
// orbit camera and the line, which go with the scene.
#pragma once
#include <string>

#include "engine/core/Handle.h"
#include "engine/input/Input.h"
#include "engine/ui/Widgets.h"

namespace engine {
class Runtime;
class Camera;
class GameObject;
}  // namespace engine

namespace game::replay {

class ReplayPlayback;

class ReplayViewer {
 public:
  ReplayViewer(engine::Runtime& rt, ReplayPlayback& playback);
  // Reads the keys, places the orbit camera and says how many recorded frames to play before the
  // next picture, for `realSeconds` of the window's time since the last call.
  int framesFor(engine::Runtime& rt, const engine::Input& keys, double realSeconds);
  bool paused() const { return paused_; }
  double speed() const { return speed_; }
  bool orbiting() const { return orbit_; }
  float yaw() const { return yaw_; }
  float pitch() const { return pitch_; }
  float distance() const { return distance_; }

 private:
  void placeOrbit(engine::Runtime& rt);
  void showState();
  ReplayPlayback& playback_;
  engine::Handle<engine::GameObject> orbitCamera_;
  engine::Handle<engine::Text> line_;
  static constexpr float kDegreesPerPixel = 0.3f;
  bool paused_ = false, orbit_ = false;
  double speed_ = 1.0;
  double owed_ = 0.0;  // recorded seconds the picture is behind
  float yaw_ = 180.0f, pitch_ = 20.0f, distance_ = 14.0f;
};

// Over the main menu: why a replay could not be played, with "OK" to close it.
bool showReplayError(engine::Runtime& rt, const std::string& message);

}  // namespace game::replay
