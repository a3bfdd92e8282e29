// The state dump of a run, as JSON: active scene, time (scale, game, real),
// the quality level in force, the audio state, the loading overlay index, the
// active camera, every stored key with its type and value, and on request
// where named objects stand. Used by headless runs and the tests of them.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Runtime;
}

namespace app {
// objects: names whose world position and yaw go into "objects" (null when there is none).
nlohmann::json stateDump(const engine::Runtime& rt, const std::vector<std::string>& objects = {});
// Writes to the file, or to standard output for "-"; false (logged) on failure.
bool writeStateDump(const engine::Runtime& rt, const std::string& target, const std::vector<std::string>& objects = {});
}  // namespace app
