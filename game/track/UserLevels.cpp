/*
 * Loads the JSON level files of one folder into a list of entries that are either playable or
 * refused with a short reason. scan() does the reading: it sorts the files, notes the names the
 * shipped levels hold, then loads each file and tests its name against those. A file that fails
 * still gets an entry. The list then stays unchanged, so inMode() and chosen() can hand out plain
 * pointers into it.
 */
#include "game/track/UserLevels.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/io/DataFile.h"

namespace game::track {

namespace {
namespace fs = std::filesystem;

// Names are compared in this form, so "My Level" and "mylevel" clash. The casts matter: a negative
// char passed to isspace or tolower is undefined behaviour.
std::string folded(const std::string& name) {
  std::string out;
  for (char c : name)
    if (!std::isspace(static_cast<unsigned char>(c))) out += char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The mode a refused file says it is, when its JSON can be read at all.
bool modeOfRefused(const fs::path& file, Mode& mode) {
  try {
    const auto doc = engine::parseDataJson(engine::readDataFile(file, 256 * 1024), file.string());
    if (!doc.is_object() || !doc.contains("mode") || !doc["mode"].is_string()) return false;
    if (doc["mode"] == "gt")
      mode = Mode::GT;
    else if (doc["mode"] == "stunt")
      mode = Mode::Stunt;
    else
      return false;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
}  // namespace

std::string UserLevels::shortReason(const std::string& message, std::size_t maxChars) {
  std::string s = message;
  // "levels/x.json: pieces[1].piece: unknown ...": the tile already says which file.
  if (const auto colon = s.find(": "); colon != std::string::npos && s.substr(0, colon).ends_with(".json"))
    s = s.substr(colon + 2);
  if (const auto paren = s.find(" ("); paren != std::string::npos && paren > 0) s = s.substr(0, paren);
  if (s.size() > maxChars) {
    // With maxChars 64 this finds the last space at or before index 61. If there is none from 32
    // on, the text is cut at 61, so with the dots it never exceeds 64.
    std::size_t cut = s.rfind(' ', maxChars - 3);
    if (cut == std::string::npos || cut < maxChars / 2) cut = maxChars - 3;
    s = s.substr(0, cut) + "...";
  }
  return s;
}

std::shared_ptr<UserLevels> UserLevels::scan(const fs::path& folder, const fs::path& assetDir) {
  auto out = std::make_shared<UserLevels>();
  out->folder_ = folder;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return out;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const fs::path& p = e.path();
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".json") files.push_back(p);
  }
  if (ec) engine::logWarn("user levels: cannot read the folder ", folder.string(), ": ", ec.message());
  if (files.empty()) return out;
  // Directory order is unspecified, so the sort must come before the cut to kMaxFiles and the name
  // test: of two files sharing a name, the first by path keeps it.
  std::sort(files.begin(), files.end());
  if (int(files.size()) > kMaxFiles) {
    engine::logWarn("user levels: ", folder.string(), " holds ", files.size(), " level files; the first ", kMaxFiles,
                    " by name are listed");
    files.resize(kMaxFiles);
  }

  // Who holds each name already: the shipped levels first (a broken one is the level
  // selection's to report), then the files before this one.
  std::map<std::string, std::string> taken;
  for (Mode m : {Mode::GT, Mode::Stunt})
    for (int i = 0; i < 15; ++i) try {
        const LevelDef d = loadLevelFile(levelFilePath(m, i, assetDir));
        taken.emplace(folded(d.name), std::string(m == Mode::GT ? "GT" : "stunt") + " level " + std::to_string(i + 1));
      } catch (const std::exception&) {}

  for (const fs::path& file : files) {
    UserLevel l;
    std::string full;  // for the log: file, field and the whole detail
    l.file = file;
    l.id = file.filename().string();
    l.name = l.id;
    try {
      auto def = std::make_shared<LevelDef>(loadLevelFile(file));
      // Set before the name test, so a duplicate keeps its own mode and name; a file that fails to
      // load keeps the file name.
      l.mode = def->mode;
      l.name = def->name;
      if (auto it = taken.find(folded(def->name)); it != taken.end()) {
        full = "levels/" + l.id + ": name: \"" + def->name + "\" is taken by " + it->second;
      } else {
        taken.emplace(folded(def->name), l.id);
        l.def = std::move(def);
      }
    } catch (const std::exception& e) {
      full = e.what();
      // An empty `full` counts as success below, so an exception without text still needs a
      // message.
      if (full.empty()) full = "levels/" + l.id + ": refused";
      l.bothModes = !modeOfRefused(file, l.mode);
    }
    if (full.empty()) {
      engine::logInfo("user level \"", l.name, "\" (", modeName(l.mode), ") from ", file.string());
    } else {
      engine::logWarn("user level refused, its tile stays locked: ", full, " [", file.string(), "]");
      l.refusal = shortReason(full);
    }
    out->levels_.push_back(std::move(l));
  }
  return out;
}

UserLevels* UserLevels::of(engine::Runtime& rt) { return rt.service<UserLevels>(); }

std::vector<const UserLevel*> UserLevels::inMode(Mode mode) const {
  std::vector<const UserLevel*> out;
  for (const UserLevel& l : levels_)
    if (l.mode == mode || l.bothModes) out.push_back(&l);
  return out;
}

// Null when the choice was made for the other mode or the level was refused, as well as when
// nothing is chosen.
const UserLevel* UserLevels::chosen(Mode mode) const {
  return chosen_ && chosen_->def && chosen_->mode == mode ? chosen_ : nullptr;
}

}  // namespace game::track
