#include "app/RunModes.h"

#include <CLI/CLI.hpp>

namespace app {

namespace {
// How the game's outside services answer, and whether it drives itself, matter to every run that plays it.
std::set<std::string> playing(std::set<std::string> uses) {
  uses.insert({"--ads", "--services", "--autopilot", "--log-level"});
  return uses;
}
}  // namespace

const std::vector<RunMode>& runModes() {
  static const std::vector<RunMode> modes{
      {"--drive-test --screenshot",
       {"--drive-test", "--screenshot"},
       {"--drive-test", "--headless", "--car", "--assets", "--log-level", "--screenshot", "--after", "--size"}},
      {"--drive-test", {"--drive-test"}, {"--drive-test", "--headless", "--car", "--assets", "--log-level"}},
      {"--record-replays", {"--record-replays"}, {"--record-replays", "--assets", "--headless"}},
      {"--replay --headless",
       {"--replay", "--headless"},
       {"--replay", "--headless", "--assets", "--dump-state", "--dump-objects"}},
      {"--replay", {"--replay"}, {"--replay", "--assets", "--size", "--fps-cap", "--dump-state"}},
      {"--check-levels --screenshot",
       {"--check-levels", "--screenshot"},
       {"--check-levels", "--check-setup", "--headless", "--assets", "--log-level", "--screenshot", "--after",
        "--size"}},
      {"--check-levels",
       {"--check-levels"},
       {"--check-levels", "--check-setup", "--headless", "--assets", "--log-level"}},
      // A picture is a headless run that draws: saying --headless too is not a mistake.
      {"--screenshot",
       {"--screenshot"},
       playing({"--screenshot", "--headless", "--scene", "--data-dir", "--assets", "--after", "--size", "--script",
                "--level"})},
      {"--headless",
       {"--headless"},
       playing({"--headless", "--scene", "--data-dir", "--assets", "--step", "--seconds", "--dump-state", "--script",
                "--dump-objects", "--level"})},
      {"a windowed run", {}, playing({"--scene", "--data-dir", "--assets", "--size", "--fps-cap", "--level"})},
  };
  return modes;
}

const RunMode& runModeFor(const std::set<std::string>& given) {
  for (const RunMode& m : runModes()) {
    bool all = true;
    for (const std::string& s : m.selectedBy) all = all && given.count(s) > 0;
    if (all) return m;
  }
  return runModes().back();
}

std::string unusedOption(const std::set<std::string>& given) {
  const RunMode& mode = runModeFor(given);
  for (const std::string& name : given)
    if (name != "--help" && !mode.uses.count(name)) return name + " is not used by " + mode.name;
  return {};
}

namespace {
// A refusal of the table, told apart from CLI11's own so it prints as one line.
struct RunModeError : CLI::ParseError {
  explicit RunModeError(std::string message)
      : CLI::ParseError("RunModeError", std::move(message), CLI::ExitCodes::ExcludesError) {}
};
}  // namespace

void enforceRunModes(CLI::App& cli) {
  cli.parse_complete_callback([&cli] {
    std::set<std::string> given;
    for (const CLI::Option* opt : cli.get_options())
      if (opt->count() > 0) given.insert(opt->get_name());
    if (std::string unused = unusedOption(given); !unused.empty()) throw RunModeError("stuntline: " + unused);
  });
  // The refusal says all there is to say: the pointer to --help is for CLI11's own errors.
  cli.failure_message([](const CLI::App* app, const CLI::Error& e) {
    return e.get_name() == "RunModeError" ? std::string(e.what()) + "\n" : CLI::FailureMessage::simple(app, e);
  });
}

}  // namespace app
