// Which level files the loader refuses, read and checked once per file for the
// life of a runtime, so the level selection can lock a broken level on every
// visit without reading it again. Loading only: no drive, no physics.
// A runtime service, made by the first caller of of(); owns nothing else.
#pragma once
#include <filesystem>
#include <map>
#include <string>

namespace engine {
class Runtime;
}

namespace game::track {

class LevelFileVerdicts {
 public:
  static LevelFileVerdicts& of(engine::Runtime& rt);

  // Empty when the file loads, otherwise the loader's message (file and field).
  // The first refusal of a file is logged once, as an error line.
  const std::string& refusal(const std::filesystem::path& file);
  // The level's name as its file gives it ("" when refused); read with the verdict.
  const std::string& name(const std::filesystem::path& file);
  int checked() const { return int(verdicts_.size()); }

 private:
  std::map<std::string, std::string> verdicts_;  // path -> refusal ("" when fine)
  std::map<std::string, std::string> names_;     // path -> the level's name
};

}  // namespace game::track
