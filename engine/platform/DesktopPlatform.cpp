#include "engine/platform/DesktopPlatform.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"

extern char** environ;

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

}  // namespace

DesktopPlatform::DesktopPlatform(std::string opener) : opener_(std::move(opener)) {}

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
  // The browser gets no terminal input, default signal handling and its own process
  // group, so a Ctrl-C meant for the game does not close it.
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::string program = opener_, argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, opener_.c_str(), &files, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) {
    logWarn("platform: could not start '", opener_, "' to open '", printable(url), "': ", std::strerror(rc));
    return false;
  }
  try {
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
  } catch (const std::system_error&) {
    // Without a thread the finished opener stays a zombie until we exit: harmless.
  }
  return true;
}

}  // namespace engine
