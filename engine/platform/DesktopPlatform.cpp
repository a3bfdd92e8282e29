#include "engine/platform/DesktopPlatform.h"

#include <SDL.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"

namespace engine {

namespace {

bool startsWithNoCase(const std::string& s, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  return s.size() >= n && strncasecmp(s.c_str(), prefix, n) == 0;
}

// Length in bytes of a bidirectional control character at s[at] (UTF-8), or 0. These reorder how
// the rest of the line is shown, so a link could read as another host than the one it opens.
std::size_t bidiControlAt(const std::string& s, std::size_t at) {
  const Utf8Char c = utf8At(s, at);
  const std::uint32_t cp = c.codePoint;
  const bool bidi =
      cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
  return c.valid && bidi ? c.length : 0;
}

// A link the browser may open: http(s), a host, and nothing that could split it
// into two arguments or hide part of it in a log.
bool isWebUrl(const std::string& url) {
  std::size_t rest = 0;
  if (startsWithNoCase(url, "https://"))
    rest = 8;
  else if (startsWithNoCase(url, "http://"))
    rest = 7;
  else
    return false;
  if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
  for (std::size_t k = 0; k < url.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(url[k]);
    if (c <= 0x20 || c == 0x7f || bidiControlAt(url, k)) return false;
  }
  return true;
}

// A link as a log line may show it: at most 120 bytes of it, with control and bidirectional
// characters written as escapes so the line reads as what it holds.
std::string printable(const std::string& s) {
  constexpr std::size_t kShown = 120;
  static const char hex[] = "0123456789abcdef";
  std::string out;
  std::size_t k = 0;
  for (; k < s.size() && k < kShown; ++k) {
    const unsigned char c = static_cast<unsigned char>(s[k]);
    if (const std::size_t n = bidiControlAt(s, k)) {
      const std::uint32_t cp = utf8At(s, k).codePoint;
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += hex[(cp >> shift) & 15];
      k += n - 1;
    } else if (c < 0x20 || c == 0x7f || c == '\\') {
      out += c == '\\' ? std::string("\\\\") : std::string("\\x") + hex[c >> 4] + hex[c & 15];
    } else {
      out += char(c);
    }
  }
  // Not cut inside a UTF-8 character.
  while (k < s.size() && (static_cast<unsigned char>(s[k]) & 0xc0) == 0x80) out += s[k++];
  if (k < s.size()) out += "... (" + std::to_string(s.size()) + " bytes)";
  return out;
}

// An executable file of that name in a folder of PATH, as execlp would find it.
bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "";
  for (std::size_t from = 0; from <= rest.size();) {
    std::size_t to = rest.find(':', from);
    if (to == std::string::npos) to = rest.size();
    const std::string dir = to > from ? rest.substr(from, to - from) : ".";
    if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    from = to + 1;
  }
  return false;
}

}  // namespace

DesktopPlatform::DesktopPlatform() = default;

void DesktopPlatform::setScreenNeverSleeps(bool on) {
  Platform::setScreenNeverSleeps(on);
  applyScreenSaver();
}

void DesktopPlatform::videoStarted() { applyScreenSaver(); }

void DesktopPlatform::applyScreenSaver() const {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;  // recorded; videoStarted applies it later
  if (screenNeverSleeps())
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

bool DesktopPlatform::openUrl(const std::string& url) {
  if (!isWebUrl(url)) {
    logWarn("platform: not opening '", printable(url),
            "': only http and https links without spaces, control or bidirectional characters are opened");
    return false;
  }
  // SDL starts xdg-open with the link as its one argument (no shell) in a grandchild it
  // does not wait for, so nothing is left to reap; it cannot tell a missing opener, so we look first.
  if (!onPath(opener_)) {
    logWarn("platform: could not open '", printable(url), "': no '", opener_, "' on PATH");
    return false;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    logWarn("platform: could not start '", opener_, "' to open '", printable(url), "': ", SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace engine
