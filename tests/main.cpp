#include <gtest/gtest.h>

#include "engine/core/Log.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  engine::setLogLevel(engine::LogLevel::Warn);
  return RUN_ALL_TESTS();
}
