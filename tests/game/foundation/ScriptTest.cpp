// Script files for headless runs: lines that cannot be run are refused when
// the file is read, with its name and line, before the run starts.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/Script.h"

TEST(Script, LinesThatCannotRunAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    const char* says;
  };
  for (const Case& c : {Case{"nan press Play\n", "run.script:1"},    // would sort as nothing and run never
                        Case{"0.5 press Play\ninf press Exit\n", "run.script:2"},  // would keep the run going forever
                        Case{"1 slider Volume loud\n", "run.script:1"},            // would throw mid-run
                        Case{"1 slider Volume nan\n", "run.script:1"},
                        Case{"1 slider Volume 0.5x\n", "run.script:1"}}) {
    try {
      app::Script::parse(c.text, "run.script");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.text << " -> " << e.what();
    }
  }
  app::Script ok = app::Script::parse("2 slider Volume 0.25\n0.5 press Play # first\n", "run.script");
  ASSERT_EQ(ok.steps().size(), 2u);
  EXPECT_EQ(ok.steps()[0].action, "press");
  EXPECT_EQ(ok.steps()[1].args[1], "0.25");
}
