// Scripted play for headless runs: a text file of timed actions (press, hold
// and release a button, touches and drags, slider, keys, stored keys, time
// scale, tilt, post a score or unlock an achievement through the
// game-services manager) and checks (scene, key, active object, text, where
// an object stands and faces). Lines that cannot run are refused when the file is
// read, with its name and line; an action that cannot be done when it is due
// (no such object, covered, off the window) stops the run; failed checks are
// counted so the run can exit non-zero.
//
// A "#" that opens a line, or stands alone before a space, starts a comment
// ("#RRGGBB" is a value). Touch coordinates are window pixels from the top-left corner, x right and
// y down, as in a screenshot; presses land at the button's centre and go
// through the UI router like a finger.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Runtime;
}

namespace app {

struct ScriptStep {
  double at = 0;  // seconds of unscaled run time
  std::string action;
  std::vector<std::string> args;
  int line = 0;
};

class Script {
 public:
  // Throws std::runtime_error("FILE:LINE: ...") on a malformed line.
  static Script load(const std::string& file, glm::vec2 window = {1280, 720});
  static Script parse(const std::string& text, const std::string& where, glm::vec2 window = {1280, 720});
  // For the runners: nothing when no file is named, else the script; false
  // (with the reason on standard error) when the file is bad.
  static bool loadOption(const std::string& file, std::optional<Script>& out, glm::vec2 window = {1280, 720});
  // Runs every step due by the runtime's unscaled time and moves the drags
  // under way; returns false if any failed.
  bool runDue(engine::Runtime& rt);
  bool finished() const { return next_ >= steps_.size() && drags_.empty(); }
  int failures() const { return failures_; }
  // A step that could not be done at all: the run must stop (exit 2).
  bool aborted() const { return !abortReason_.empty(); }
  const std::string& abortReason() const { return abortReason_; }
  // Run time by which every step, drags included, is done.
  double endTime() const;
  const std::vector<ScriptStep>& steps() const { return steps_; }

 private:
  struct Drag {
    int finger = -1;
    glm::vec2 from{0}, by{0};  // pixels, y up
    double start = 0, seconds = 0;
    bool arrived = false;
    std::string place;
  };
  struct Due;  // the step being run, with the place its messages name
  bool run(engine::Runtime& rt, const ScriptStep& s);
  bool buttonStep(Due& d);
  bool touchStep(Due& d);
  bool dragStep(Due& d);
  static bool controlStep(Due& d);
  static bool checkStep(Due& d);
  static bool poseStep(Due& d);
  void advanceDrags(engine::Runtime& rt);
  std::vector<ScriptStep> steps_;
  std::string where_;
  std::size_t next_ = 0;
  int failures_ = 0;
  std::string abortReason_;
  std::map<std::string, int> held_;  // button name -> finger
  int touchFinger_ = -1;             // the finger of touch-down/move/up
  std::vector<Drag> drags_;
};

}  // namespace app
