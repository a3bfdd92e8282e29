// Scripted play for headless runs: a text file of timed actions (press a
// button by name, hold it, move a slider, hold a key, post a score or unlock an
// achievement through the game-services manager) and checks (scene, key,
// active object). Parse errors name the file and line; failed checks are
// counted so the run can exit non-zero.
#pragma once
#include <optional>
#include <string>
#include <vector>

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
  static Script load(const std::string& file);
  static Script parse(const std::string& text, const std::string& where);
  // For the runners: nothing when no file is named, else the script; false
  // (with the reason on standard error) when the file is bad.
  static bool loadOption(const std::string& file, std::optional<Script>& out);
  // Runs every step due by the runtime's unscaled time; returns false if any failed.
  bool runDue(engine::Runtime& rt);
  bool finished() const { return next_ >= steps_.size(); }
  int failures() const { return failures_; }
  const std::vector<ScriptStep>& steps() const { return steps_; }

 private:
  bool run(engine::Runtime& rt, const ScriptStep& s);
  std::vector<ScriptStep> steps_;
  std::string where_;
  std::size_t next_ = 0;
  int failures_ = 0;
};

}  // namespace app
