// The levels a player adds: every *.json file in the user levels folder ("levels" in the
// save's folder, $XDG_DATA_HOME/stuntline/levels by default), read and checked once when the
// app starts, in file-name order. A runtime service the app makes; the level selection lists
// them after the shipped fifteen of their mode and the level scene plays the one chosen there.
// It reads files only: no drive, no physics, and it writes nothing.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/track/Track.h"

namespace engine {
class Runtime;
}

namespace game::track {

struct UserLevel {
  std::filesystem::path file;
  std::string id;    // the file's name ("my-level.json"); the level's keys in the save are built on it
  std::string name;  // the level's own name; the file's name when refused
  Mode mode = Mode::GT;
  bool bothModes = false;               // refused before its mode could be read: listed in both strips
  std::shared_ptr<const LevelDef> def;  // null when refused
  std::string refusal;                  // empty when it plays; else the reason, short, for its tile
};

class UserLevels {
 public:
  // More files than a strip could page through are left out, with one line saying so.
  static constexpr int kMaxFiles = 60;

  static std::filesystem::path folderIn(const std::filesystem::path& dataDir) { return dataDir / "levels"; }
  // Reads `folder` (a missing folder holds no levels). A level whose name a shipped level of
  // `assetDir` or an earlier file already has is refused: the name is what tells levels apart.
  static std::shared_ptr<UserLevels> scan(const std::filesystem::path& folder, const std::filesystem::path& assetDir);
  // The app's, or null when it has none (an in-memory save has no folder).
  static UserLevels* of(engine::Runtime& rt);

  const std::filesystem::path& folder() const { return folder_; }
  const std::vector<UserLevel>& all() const { return levels_; }
  std::vector<const UserLevel*> inMode(Mode mode) const;  // in strip order

  // The level the level selection chose for its mode's next level scene; null: a shipped one.
  const UserLevel* chosen(Mode mode) const;
  void choose(const UserLevel* level) { chosen_ = level; }

  // A loader's message made fit for a tile: without the file's name, the detail in brackets,
  // and cut to about `maxChars`.
  static std::string shortReason(const std::string& message, std::size_t maxChars = 64);

 private:
  std::filesystem::path folder_;
  std::vector<UserLevel> levels_;
  const UserLevel* chosen_ = nullptr;
};

}  // namespace game::track
