// The designers' file of the free-drive map (assets/freemode.json): gift
// places, countdown lengths, reward amounts, skies and the map layout (the
// hill road as a level definition, the town, the jump park, the stunt arena).
// Read by the "FreeMode" scene builder; builds nothing itself.
#pragma once
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/track/Track.h"

namespace game {

class FreeModeFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct GiftPlace {
  std::string name;
  glm::vec3 position{0.0f};
  float yawDeg = 0.0f;
  std::vector<glm::vec2> route;  // x, z from the spawn to the place, kept clear of trees
};

// A ramp: rises along its heading from 0 to `height` over `length`.
struct RampDef {
  glm::vec2 at{0.0f};  // x, z of the ramp's middle
  float yawDeg = 0.0f;
  float length = 12.0f, width = 8.0f, height = 3.0f;
};

struct TownDef {
  glm::vec2 origin{0.0f};  // x, z of the town's first corner
  int columns = 4, rows = 4;
  float block = 30.0f, street = 16.0f;
};

struct ArenaDef {
  glm::vec2 centre{0.0f};
  float radius = 70.0f;
  float wallHeight = 4.0f;
  std::vector<RampDef> ramps;  // placed relative to the centre
};

// Everything the file holds, checked; the scene builder turns it into objects.
struct FreeModeSettings {
  std::vector<float> countdowns;
  std::vector<int32_t> coins, stars, score;
  std::vector<GiftPlace> giftPlaces;
  std::vector<int> skies;
  track::LevelDef hillRoad;
  TownDef town;
  std::vector<RampDef> jumpPark;
  ArenaDef arena;
  int trees = 0;       // planted on the open ground, clear of the road and the areas
  std::string source;  // the file, for messages
};

// Throws FreeModeFileError "<file>: <field>: ..." for a malformed file or fewer
// than three gift places, countdowns or amounts of a kind.
FreeModeSettings loadFreeModeFile(const std::filesystem::path& file);
FreeModeSettings parseFreeMode(const std::string& json, const std::string& fileName);
std::filesystem::path freeModeFilePath();

// Where the "FreeMode" scene reads its file from when a runtime carries it (tests, other asset folders).
struct FreeModeFile {
  std::filesystem::path path;
};

}  // namespace game
