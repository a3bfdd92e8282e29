// The state dump of a run: active scene, time and every stored key with its
// type and value, as JSON. Used by headless runs and the tests of them.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class Runtime;
}

namespace app {
nlohmann::json stateDump(const engine::Runtime& rt);
// Writes to the file, or to standard output for "-"; false (logged) on failure.
bool writeStateDump(const engine::Runtime& rt, const std::string& target);
}  // namespace app
