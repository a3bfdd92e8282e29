#include "app/StateDump.h"

#include <fstream>
#include <iostream>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/store/PrefStore.h"
#include "game/race/GamePlayController.h"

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
  if (const game::GamePlayController* gp = game::GamePlayController::instance()) {
    const engine::PrefStore* st = rt.store();
    const std::string unlockKey = gp->stuntMode() ? "Unlock1" : "Unlock";
    j["level"] = {{"mode", gp->stuntMode() ? "stunt" : "gt"},
                  {"levelIndex", gp->levelIndex()},
                  {"runTime", gp->timer},
                  {"coinsPicked", game::GamePlayController::coinCollector},
                  {"coinReward", game::GamePlayController::coins},
                  {"resultShown", gp->resultShown()},
                  {"starsWritten", gp->resultShown() ? nlohmann::json(gp->levelStar) : nlohmann::json()},
                  {"unlockKey", unlockKey},
                  {"unlock", st ? st->getInt(unlockKey) : 0}};
  }
  return j;
}

bool writeStateDump(const engine::Runtime& rt, const std::string& target) {
  std::string text = stateDump(rt).dump(2);
  if (target == "-") {
    std::cout << text << std::endl;
    return true;
  }
  std::ofstream out(target);
  if (!out) {
    engine::logError("state dump: cannot write \"", target, "\"");
    return false;
  }
  out << text << '\n';
  return bool(out);
}

}  // namespace app
