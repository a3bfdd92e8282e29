// Which options each kind of run accepts: every run takes its own options and refuses the rest by
// name, and a run's selectors pick the most specific row (a replay beats a level check).
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <sstream>

#include "app/RunModes.h"

namespace {

struct Case {
  std::set<std::string> given;
  std::string refusal;  // empty: accepted
};

TEST(RunModes, EachRunAcceptsItsOptionsAndNamesTheFirstItDoesNotUse) {
  const Case cases[] = {
      // accepted
      {{}, ""},
      {{"--scene", "--size", "--fps-cap", "--autopilot", "--ads"}, ""},
      {{"--headless", "--seconds", "--step", "--dump-state", "--dump-objects", "--script", "--services"}, ""},
      {{"--screenshot", "--headless", "--after", "--size", "--level", "--log-level"}, ""},
      {{"--check-levels", "--check-setup", "--headless"}, ""},
      {{"--check-levels", "--screenshot", "--after", "--size"}, ""},
      {{"--replay", "--headless", "--dump-state", "--dump-objects"}, ""},
      {{"--replay", "--size", "--fps-cap"}, ""},
      {{"--record-replays", "--headless", "--assets"}, ""},
      {{"--drive-test", "--car", "--screenshot", "--after", "--size"}, ""},
      // refused, named by the run that was chosen
      {{"--step"}, "--step is not used by a windowed run"},
      {{"--headless", "--after"}, "--after is not used by --headless"},
      {{"--headless", "--fps-cap"}, "--fps-cap is not used by --headless"},
      {{"--screenshot", "--dump-state"}, "--dump-state is not used by --screenshot"},
      {{"--screenshot", "--headless", "--seconds"}, "--seconds is not used by --screenshot"},
      {{"--check-levels", "--scene"}, "--scene is not used by --check-levels"},
      {{"--check-levels", "--after"}, "--after is not used by --check-levels"},
      {{"--check-levels", "--screenshot", "--script"}, "--script is not used by --check-levels --screenshot"},
      {{"--replay", "--headless", "--size"}, "--size is not used by --replay --headless"},
      {{"--replay", "--dump-objects"}, "--dump-objects is not used by --replay"},
      {{"--replay", "--check-levels"}, "--check-levels is not used by --replay"},
      {{"--record-replays", "--ads"}, "--ads is not used by --record-replays"},
      {{"--drive-test", "--seconds"}, "--seconds is not used by --drive-test"},
      {{"--drive-test", "--record-replays"}, "--record-replays is not used by --drive-test"},
      {{"--drive-test", "--screenshot", "--script"}, "--script is not used by --drive-test --screenshot"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& g : c.given) line += g + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(app::unusedOption(c.given), c.refusal);
  }
}

// The table is one of the parser's rules: a refused option fails the parse as CLI11's own
// rules do, with a code main turns into exit code 2, and prints as the one line it always was.
TEST(RunModes, TheParserRefusesAnUnusedOptionAsItsOwnRule) {
  struct Case {
    std::vector<std::string> args;
    bool refused;
    std::string printed;
  };
  const Case cases[] = {
      {{"--headless"}, false, ""},
      {{"--headless", "--after", "2"}, true, "stuntline: --after is not used by --headless\n"},
      // CLI11's own refusals keep their pointer to --help.
      {{"--headless", "--frobnicate"},
       true,
       "The following argument was not expected: --frobnicate\nRun with --help for more information.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    CLI::App cli;
    bool headless = false;
    double after = 0;
    cli.add_flag("--headless", headless);
    cli.add_option("--after", after);
    app::enforceRunModes(cli);
    std::vector<std::string> args(c.args.rbegin(), c.args.rend());
    try {
      cli.parse(args);
      EXPECT_FALSE(c.refused) << "accepted";
    } catch (const CLI::ParseError& e) {
      EXPECT_TRUE(c.refused) << e.what();
      std::ostringstream out, err;
      EXPECT_NE(cli.exit(e, out, err), 0);
      EXPECT_EQ(err.str(), c.printed);
    }
  }
}

}  // namespace
