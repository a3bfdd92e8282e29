/*
 * Loads each level file at most once per service object and remembers its refusal message and name
 * under the path's text.
 */
#include "game/track/LevelFileVerdicts.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/track/Track.h"

namespace game::track {

LevelFileVerdicts& LevelFileVerdicts::of(engine::Runtime& rt) {
  if (auto* v = rt.service<LevelFileVerdicts>()) return *v;
  auto made = std::make_shared<LevelFileVerdicts>();
  rt.setService(made);
  return *made;
}

// Only a newly added entry reads the file; later calls return the stored text.
const std::string& LevelFileVerdicts::refusal(const std::filesystem::path& file) {
  auto [it, fresh] = verdicts_.try_emplace(file.string());
  if (!fresh) return it->second;
  try {
    names_[file.string()] = loadLevelFile(file).name;
  } catch (const std::exception& e) {
    it->second = e.what();
    // An empty text means the file is fine, so a refusal must never be stored empty.
    if (it->second.empty()) it->second = file.string() + ": refused";
    engine::logError("level refused, its button stays locked: ", it->second);
  }
  return it->second;
}

const std::string& LevelFileVerdicts::name(const std::filesystem::path& file) {
  // Must run first, as it fills names_.
  refusal(file);
  return names_[file.string()];
}

}  // namespace game::track
