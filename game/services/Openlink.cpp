/*
 * Checks a link before passing it to the platform, and logs a warning when one is refused or
 * cannot be opened. The three button methods differ only in the index they pass to open.
 */
#include "game/services/Openlink.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Platform.h"

namespace game {

bool Openlink::isWebLink(const std::string& url) {
  std::string lower(url.size(), '\0');
  // Taking unsigned char keeps bytes above 127 from reaching tolower as negative values, which
  // would be undefined behaviour.
  std::transform(url.begin(), url.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  std::size_t rest = 0;
  if (lower.rfind("https://", 0) == 0)
    rest = 8;
  else if (lower.rfind("http://", 0) == 0)
    rest = 7;
  else
    return false;
  if (rest >= url.size() || url[rest] == '/') return false;  // no host
  return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

void Openlink::open(std::size_t i) {
  const std::string& url = links[i];
  if (!isWebLink(url)) {
    engine::logWarn("cross-promotion: link ", i + 1, " \"", url, "\" is not an http or https link; not opened");
    return;
  }
  auto* platform = runtime().service<engine::Platform>();
  if (!platform || !platform->openUrl(url)) engine::logWarn("cross-promotion: could not open ", url);
}

void Openlink::OpenLink1() { open(0); }
void Openlink::OpenLink2() { open(1); }
void Openlink::OpenLink3() { open(2); }

}  // namespace game
