/*
 * Files recordings in one folder and reads a level's best back as a ghost. keep() asks best() for
 * the run on disk; a faster finished run overwrites it, and any other run gets the next sequence
 * number, after which rotate() trims the oldest. Both kinds reach the disk through write(). The
 * file names carry the bookkeeping, so no list of runs is held between calls.
 */
#include "game/replay/ReplayLibrary.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/FileWrite.h"

namespace game::replay {

namespace {
constexpr const char* kRunPrefix = "run-";

// The sequence number of "run-000123-...", or -1 for any other name.
long long runSequence(const std::string& name) {
  // Best files and the ".tmp" files of write() give -1 here, which keeps them out of both the
  // numbering and the rotation.
  if (name.rfind(kRunPrefix, 0) != 0 || name.size() < 15 || name.substr(name.size() - 7) != ".replay") return -1;
  const std::string digits = name.substr(4, 6);
  if (digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoll(digits);
}

std::string levelPart(const nlohmann::json& header) {
  const std::string mode = header.value("mode", "free");
  if (mode == "free") return mode;
  char buf[32];
  // The header counts levels from 0 and names count from 1: level 4 in mode "gt" gives "gt-05".
  std::snprintf(buf, sizeof buf, "%s-%02d", mode.c_str(), header.value("level", 0) + 1);
  return buf;
}
}  // namespace

std::string ReplayLibrary::bestName(const std::string& mode, int level) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "best-%s-%02d.replay", mode.c_str(), level + 1);
  return buf;
}

std::optional<ReplayFile> ReplayLibrary::best(const std::string& mode, int level, const std::string& levelHash) const {
  const auto path = bestPath(mode, level);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::string error;
  auto r = readReplayFile(path.string(), error);
  if (!r) {
    engine::logWarn("replay: \"", path.string(), "\" ", error, "; no ghost for this level");
    return std::nullopt;
  }
  if (!r->result.value("finished", false) || !r->result.contains("runTime")) return std::nullopt;
  if (r->header.value("levelHash", "") != levelHash) return std::nullopt;  // the level has changed since
  return r;
}

bool ReplayLibrary::write(const std::filesystem::path& path, const std::string& bytes) const {
  std::error_code ec;
  // The error is not looked at: if the folder could not be made, the write below fails and logs
  // why.
  std::filesystem::create_directories(dir_, ec);
  // Written beside and renamed over: a crash mid-write never leaves half a best run.
  const auto tmp = path.string() + ".tmp";
  if (const std::string err = engine::writeWholeFile(tmp, bytes); !err.empty()) {
    engine::logWarn("replay: cannot write \"", tmp, "\": ", err, "; this run is not kept");
    return false;
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    engine::logWarn("replay: cannot move \"", tmp, "\" to \"", path.string(), "\": ", ec.message());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

void ReplayLibrary::keep(const std::string& bytes, const nlohmann::json& header, const nlohmann::json& result) {
  const std::string mode = header.value("mode", "free");
  const int level = header.value("level", 0);
  // Only a run of the shipped file is a level's best: a run of a file played in its place (--level,
  // a level of the player's own) would otherwise take the shipped level's best and its ghost.
  char shipped[64];
  std::snprintf(shipped, sizeof shipped, "levels/%s/level%02d.json", mode.c_str(), level + 1);
  if (header.value("kind", "") == "level" && result.value("finished", false) &&
      header.value("levelFile", "") == shipped) {
    const float time = result.value("runTime", 0.0f);
    // A best that is unreadable, unfinished or from another level file comes back as nothing, so
    // this run replaces it. On equal times the old best stays and the new run goes among the last
    // runs.
    auto old = best(mode, level, header.value("levelHash", ""));
    const bool better = !old || time < old->result.value("runTime", 0.0f);
    if (better) {
      if (write(bestPath(mode, level), bytes))
        engine::logInfo("replay: best run of ", levelPart(header), " kept (", time, " s)");
      return;
    }
  }
  // Takes the highest number plus one, not a count of files, since rotate() removes the low ones:
  // 000007 to 000026 are 20 files and the next is 27. An empty folder starts at 0.
  long long next = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir_, ec))
    next = std::max(next, runSequence(e.path().filename().string()) + 1);
  char name[64];
  std::snprintf(name, sizeof name, "%s%06lld-%s.replay", kRunPrefix, next % 1000000, levelPart(header).c_str());
  if (write(dir_ / name, bytes)) rotate();
}

void ReplayLibrary::rotate() const {
  std::vector<std::pair<long long, std::filesystem::path>> runs;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir_, ec)) {
    const long long seq = runSequence(e.path().filename().string());
    if (seq >= 0 && e.is_regular_file(ec)) runs.emplace_back(seq, e.path());
  }
  if (int(runs.size()) <= kKeptRuns) return;
  std::sort(runs.begin(), runs.end());
  // Sorted by number, the oldest come first: with 22 runs, i = 0 and 1 are removed and the loop
  // stops at 2. A file that cannot be removed is tried again after the next run is filed.
  for (std::size_t i = 0; i + kKeptRuns < runs.size(); ++i) std::filesystem::remove(runs[i].second, ec);
}

}  // namespace game::replay
