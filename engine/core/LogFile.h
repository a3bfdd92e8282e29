// The log file of a windowed run: every kept line with a UTC timestamp, one
// file per run in the given folder ($XDG_STATE_HOME/stuntline), the last few
// runs kept. The terminal shows only warnings and errors unless asked; the
// file holds the info lines too, for a report after the fact.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Opens a new file for this run and removes all but the newest keep - 1 older
// ones; an empty text on success, else why not (the game runs on without one).
std::string openLogFile(const std::filesystem::path& dir, int keep = 5);
void closeLogFile();
// Called by the log for every line it keeps.
void writeLogFileLine(const char* level, std::string_view message);

}  // namespace engine
