// Which options each kind of run accepts. An option the chosen run would not use is refused
// rather than dropped: silently ignoring it hides a typo in a test command behind a run that
// does something else.
#pragma once
#include <set>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace app {

struct RunMode {
  std::string name;                     // as a refusal names it: "--headless", "a windowed run"
  std::vector<std::string> selectedBy;  // all of them given: this run (the first row that matches)
  std::set<std::string> uses;           // every option it accepts, its selectors among them
};

// Most specific first; the last row, selected by nothing, is the windowed run.
const std::vector<RunMode>& runModes();

// The run the given options (by long name) select.
const RunMode& runModeFor(const std::set<std::string>& given);

// "--after is not used by --headless" for the first given option the run does not use; empty when
// it uses them all.
std::string unusedOption(const std::set<std::string>& given);

// Makes the table part of the parser's own rules: once the command line is parsed, an unused
// option fails the parse like an excluded one (main turns every parse failure into exit code 2).
void enforceRunModes(CLI::App& cli);

}  // namespace app
