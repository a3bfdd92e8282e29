#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/support/LogWatch.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  engine::setLogLevel(engine::LogLevel::Warn);
  // Every test fails on an error log line it did not announce. gtest sends a
  // test's end to the listeners last-first, so this one adds its failure
  // before the printer reports the test.
  testing::UnitTest::GetInstance()->listeners().Append(&testkit::LogWatch::get());
  return RUN_ALL_TESTS();
}
