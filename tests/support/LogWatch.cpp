/*
 * Collects the log lines of the running test and, at its end, adds a failure for each error line
 * that contains no announced substring. OnTestStart() hooks the engine's log sink and OnTestEnd()
 * unhooks it. A LogCapture holds only an index into the shared lines.
 */
#include "tests/support/LogWatch.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace testkit {

LogWatch& LogWatch::get() {
  static LogWatch* watch = new LogWatch;  // gtest owns the listener once it is appended
  return *watch;
}

void LogWatch::OnTestStart(const ::testing::TestInfo&) {
  lines_.clear();
  errors_.clear();
  expected_.clear();
  engine::setLogSink([this](engine::LogLevel level, std::string_view line) {
    lines_.emplace_back(line);
    if (level == engine::LogLevel::Error) errors_.emplace_back(line);
  });
  engine::setLogEcho(false);
}

void LogWatch::OnTestEnd(const ::testing::TestInfo&) {
  engine::setLogSink({});
  engine::setLogEcho(true);
  // Still inside the test: a failure added here is the test's.
  for (auto& e : errors_) {
    bool announced = std::any_of(expected_.begin(), expected_.end(),
                                 [&](const std::string& x) { return e.find(x) != std::string::npos; });
    if (!announced) ADD_FAILURE() << "unexpected error log line: " << e;
  }
}

std::vector<std::string> LogCapture::lines() const {
  const auto& all = LogWatch::get().lines();
  return {all.begin() + std::ptrdiff_t(std::min(from_, all.size())), all.end()};
}

bool LogCapture::contains(std::string_view s) const {
  for (auto& l : lines())
    if (l.find(s) != std::string::npos) return true;
  return false;
}

}  // namespace testkit
