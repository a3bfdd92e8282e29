#include "app/StateDump.h"

#include <iostream>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/FileWrite.h"
#include "engine/store/PrefStore.h"

namespace app {

nlohmann::json stateDump(const engine::Runtime& rt) {
  nlohmann::json j;
  j["activeScene"] = rt.activeSceneName();
  j["time"] = rt.time().time;
  j["unscaledTime"] = rt.time().unscaledTime;
  j["frames"] = rt.time().frameCount;
  nlohmann::json keys = nlohmann::json::object();
  if (const engine::PrefStore* st = rt.store()) {
    for (auto& [name, v] : st->all()) {
      switch (v.type) {
        case engine::PrefType::Int: keys[name] = {{"type", "int"}, {"value", v.i}}; break;
        case engine::PrefType::Float: keys[name] = {{"type", "float"}, {"value", v.f}}; break;
        case engine::PrefType::String: keys[name] = {{"type", "string"}, {"value", v.s}}; break;
      }
    }
  }
  j["keys"] = std::move(keys);
  return j;
}

bool writeStateDump(const engine::Runtime& rt, const std::string& target) {
  std::string text = stateDump(rt).dump(2);
  text += '\n';
  if (target == "-") {
    std::cout << text << std::flush;
    if (std::cout) return true;
    engine::logError("state dump: cannot write to standard output");
    return false;
  }
  if (const std::string error = engine::writeWholeFile(target, text); !error.empty()) {
    engine::logError("state dump: cannot write \"", target, "\": ", error);
    return false;
  }
  return true;
}

}  // namespace app
