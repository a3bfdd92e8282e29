/*
 * Sends each line that passes the level filter to the sink, the log file and, if severe enough,
 * the terminal. One mutex guards the settings and the whole delivery, so lines from different
 * threads don't mix.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

#include "engine/core/LogFile.h"

namespace engine {
namespace {
// Not recursive and held while the sink runs, so a sink must not log or change these settings.
std::mutex gMutex;
LogSink gSink;
LogLevel gLevel = LogLevel::Info;
bool gEcho = true;
LogLevel gTerminal = LogLevel::Warn;

const char* levelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warn";
    case LogLevel::Error: return "error";
  }
  return "?";
}
}  // namespace

void logLine(LogLevel level, std::string_view message) {
  // Ad and service threads log too, so the sink is called under a lock.
  std::lock_guard lock(gMutex);
  // Errors pass whatever the level is.
  if (level < gLevel && level != LogLevel::Error) return;
  if (gSink) gSink(level, message);
  writeLogFileLine(levelName(level), message);
  // The echo flag counts only while a sink is installed; without one, the terminal level alone
  // decides.
  if ((!gSink || gEcho) && (level >= gTerminal || level == LogLevel::Error))
    std::fprintf(stderr, "[%s] %.*s\n", levelName(level), int(message.size()), message.data());
}

void setLogSink(LogSink sink) {
  std::lock_guard lock(gMutex);
  gSink = std::move(sink);
}

void setLogLevel(LogLevel level) {
  std::lock_guard lock(gMutex);
  gLevel = level;
}

void setTerminalLevel(LogLevel level) {
  std::lock_guard lock(gMutex);
  gTerminal = level;
}

// Matches lower case only, and leaves out untouched when it returns false.
bool parseLogLevel(std::string_view text, LogLevel& out) {
  if (text == "debug")
    out = LogLevel::Debug;
  else if (text == "info")
    out = LogLevel::Info;
  else if (text == "warn" || text == "warning")
    out = LogLevel::Warn;
  else if (text == "error")
    out = LogLevel::Error;
  else
    return false;
  return true;
}

void setLogEcho(bool echo) {
  std::lock_guard lock(gMutex);
  gEcho = echo;
}

}  // namespace engine
