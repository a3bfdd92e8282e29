// The engine's diagnostic log: one line per event to stderr, and to any sink a
// test installs (tests fail on error lines they did not expect). Not a UI for
// the player; nothing here is shown on screen.
#pragma once
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Info, Warn, Error };

using LogSink = std::function<void(LogLevel, std::string_view)>;

void logLine(LogLevel level, std::string_view message);
// Replaces the sink; an empty sink restores the default stderr writer.
void setLogSink(LogSink sink);
// Lines below this level are dropped (default Info; tests keep Info quiet via the sink).
void setLogLevel(LogLevel level);
// Writes to stderr even when a sink is installed (bad command lines must always be seen).
void setLogEcho(bool echoToStderr);
// What reaches the terminal (stderr): warnings and errors unless asked for more. The kept
// lines below it still go to the sink and the run's log file (LogFile.h).
void setTerminalLevel(LogLevel level);
// "debug", "info", "warn" (or "warning"), "error"; false for anything else.
bool parseLogLevel(std::string_view text, LogLevel& out);

namespace detail {
template <class... A>
std::string concat(A&&... a) {
  std::ostringstream s;
  (s << ... << a);
  return s.str();
}
}  // namespace detail

template <class... A>
void logDebug(A&&... a) {
  logLine(LogLevel::Debug, detail::concat(std::forward<A>(a)...));
}
template <class... A>
void logInfo(A&&... a) {
  logLine(LogLevel::Info, detail::concat(std::forward<A>(a)...));
}
template <class... A>
void logWarn(A&&... a) {
  logLine(LogLevel::Warn, detail::concat(std::forward<A>(a)...));
}
template <class... A>
void logError(A&&... a) {
  logLine(LogLevel::Error, detail::concat(std::forward<A>(a)...));
}

}  // namespace engine
