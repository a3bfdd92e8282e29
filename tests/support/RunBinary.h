// Runs the stuntline binary as a player's shell would, with the limits a test needs to make a
// fault real: another user (so file permissions bind even when the tests run as root), a file
// size limit (a full disk), a time-out. Used by the command-line tests; it builds no runtime.
#pragma once
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testkit {

struct RunOptions {
  bool asOtherUser = false;      // run as "nobody" when the tests run as root
  long long fileSizeLimit = -1;  // bytes any file may grow to; writes past it fail as on a full disk
  std::chrono::milliseconds timeout{60000};
};

struct RunResult {
  int code = -1;  // exit code; -1 when killed or timed out
  bool timedOut = false;
  std::string out, err;
  double seconds = 0;  // wall time, for the report of a failure only
};

RunResult runStuntline(const std::vector<std::string>& args, const RunOptions& options = {});

// The arguments as typed after the command in a shell (split and unquoted by it), the two
// output streams merged in the order they came; for tests that read the log among the output.
struct ShellResult {
  int code = -1;  // exit code; -1 when killed
  std::string out;
};
ShellResult runStuntlineShell(const std::string& args);

// Hands a folder tree to the user runStuntline(asOtherUser) runs as; nothing to do unless root.
void giveToOtherUser(const std::filesystem::path& path);

}  // namespace testkit
