// The replays folder of the data dir: each level's best finished run as
// "best-<mode>-<NN>.replay" (NN the level number, 01..15) and the last
// twenty other runs as "run-<sequence>-<mode>[-<NN>].replay", the oldest
// deleted as new ones come. A Runtime service the app sets when it has a data
// dir; without it replays stay in memory. It never touches the save.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/replay/ReplayFile.h"

namespace game::replay {

class ReplayLibrary {
 public:
  static constexpr int kKeptRuns = 20;
  explicit ReplayLibrary(std::filesystem::path dir) : dir_(std::move(dir)) {}
  const std::filesystem::path& dir() const { return dir_; }

  // Files a recording: the level's best when it finished faster than the best on the same level
  // file, otherwise among the last runs. A folder that cannot be written is logged, never fatal.
  void keep(const std::string& bytes, const nlohmann::json& header, const nlohmann::json& result);

  static std::string bestName(const std::string& mode, int level);
  std::filesystem::path bestPath(const std::string& mode, int level) const { return dir_ / bestName(mode, level); }
  // The level's best run when it can be trusted: it reads cleanly, finished, and was recorded on
  // the level file whose hash is given.
  std::optional<ReplayFile> best(const std::string& mode, int level, const std::string& levelHash) const;

 private:
  bool write(const std::filesystem::path& path, const std::string& bytes) const;
  void rotate() const;
  std::filesystem::path dir_;
};

}  // namespace game::replay
