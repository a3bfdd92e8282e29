/*
 * Logs each pair of manager and operation once per process; the mutex guards the remembered set,
 * so calls may come from several threads.
 */
#include "game/state/NotYetWired.h"

#include <mutex>
#include <set>
#include <string>

#include "engine/core/Log.h"

namespace game {

void notYetWired(std::string_view manager, std::string_view operation) {
  static std::mutex m;
  static std::set<std::string> said;
  std::lock_guard lock(m);
  std::string key = std::string(manager) + "." + std::string(operation);
  if (said.insert(key).second) engine::logInfo(key, ": not available in this build yet; nothing happens");
}

}  // namespace game
