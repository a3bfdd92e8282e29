/*
 * Manages one log file per run: openLogFile prunes old files and installs the new one,
 * writeLogFileLine appends to it and closeLogFile ends it. All three share gFile under gFileMutex,
 * and writing without an open file does nothing.
 */
#include "engine/core/LogFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {
// logLine takes this while holding its own lock, so code under it must not log.
std::mutex gFileMutex;
std::FILE* gFile = nullptr;

std::string stamp(const char* format, bool millis) {
  // Read once, so the milliseconds belong to the same second as the text.
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, format, &tm);
  std::string s = buf;
  if (millis) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    char m[8];
    std::snprintf(m, sizeof m, ".%03d", int(ms));
    s += m;
  }
  return s;
}
}  // namespace

std::string openLogFile(const std::filesystem::path& dir, int keep) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return "cannot make the log folder " + dir.string() + ": " + ec.message();
  // The last few runs are kept; the oldest go first (the names sort by time).
  std::vector<std::filesystem::path> old;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().filename().string().rfind("stuntline-", 0) == 0 && e.path().extension() == ".log")
      old.push_back(e.path());
  std::sort(old.begin(), old.end());
  // Leaves room for the new file: with keep 5 and 7 old files, 0 to 2 are removed and 4 stay.
  for (std::size_t i = 0; i + std::size_t(std::max(keep - 1, 0)) < old.size(); ++i) std::filesystem::remove(old[i], ec);
  const std::filesystem::path file = dir / ("stuntline-" + stamp("%Y%m%d-%H%M%S", false) + ".log");
  // Append mode, so a second run within the same second adds to the file instead of emptying it.
  std::FILE* f = std::fopen(file.c_str(), "a");
  if (!f) return "cannot write the log file " + file.string();
  {
    std::lock_guard lock(gFileMutex);
    // Swapped only after the new file opened, so a failure keeps the current one.
    if (gFile) std::fclose(gFile);
    gFile = f;
  }
  return {};
}

void closeLogFile() {
  std::lock_guard lock(gFileMutex);
  if (gFile) std::fclose(gFile);
  gFile = nullptr;
}

void writeLogFileLine(const char* level, std::string_view message) {
  std::lock_guard lock(gFileMutex);
  if (!gFile) return;
  std::fprintf(gFile, "%s [%s] %.*s\n", stamp("%Y-%m-%dT%H:%M:%S", true).c_str(), level, int(message.size()),
               message.data());
  // Flushed per line, so a crash doesn't lose what was buffered.
  std::fflush(gFile);
}

}  // namespace engine
