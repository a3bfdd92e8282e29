/*
 * Answers a request to open a link by logging it and reporting success.
 */
#include "engine/platform/Platform.h"

#include "engine/core/Log.h"

namespace engine {

bool Platform::openUrl(const std::string& url) {
  logInfo("platform: no browser in this run; not opening ", url);
  return true;
}

}  // namespace engine
