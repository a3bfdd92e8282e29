// The log as the tests see it. One LogWatch, installed by tests/main.cpp,
// collects each test's lines; an error line that the test did not announce
// fails it at its end. LogCapture is a test's view of it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace testkit {

// Watches the log of every test (installed once by tests/main.cpp): an error
// line that the test did not announce with expect() fails it at its end.
class LogWatch : public ::testing::EmptyTestEventListener {
 public:
  static LogWatch& get();
  void expect(std::string substring) { expected_.push_back(std::move(substring)); }
  const std::vector<std::string>& lines() const { return lines_; }
  void OnTestStart(const ::testing::TestInfo&) override;
  void OnTestEnd(const ::testing::TestInfo&) override;

 private:
  std::vector<std::string> lines_;
  std::vector<std::string> errors_;
  std::vector<std::string> expected_;
};

// A test's view of the log from its creation on; expectError() announces an
// error line the test means to cause.
class LogCapture {
 public:
  LogCapture() : from_(LogWatch::get().lines().size()) {}
  void expectError(std::string substring) { LogWatch::get().expect(std::move(substring)); }
  std::vector<std::string> lines() const;
  bool contains(std::string_view s) const;

 private:
  std::size_t from_;
};

}  // namespace testkit
