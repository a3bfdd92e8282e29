// The free map's own dressing, laid by the "FreeMode" scene builder on its areas: neon signs that
// stutter on the town's walls, billboards turning on its roofs, a news band running round its
// tallest tower and two promotion boards cycling their pictures; arrows running up the kickers and
// star signs turning beside them;
// floodlight masts round the arena with flickering lamps and turning beacons. Each prop stands on
// a wall, a roof or the ground, and none stands in a street, on a kicker's run-out or on a way
// to a gift place. Also the far ground that carries the map's grass out into the fog.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "game/freedrive/FreeModeSettings.h"
#include "game/track/Track.h"

namespace game::freemap {

// One town block's two buildings as the town lays them: `a` on the block's west side, `b` east.
struct Block {
  int column = 0, row = 0;
  glm::vec2 corner{0.0f};
  float size = 30.0f;
  glm::vec3 a{0.0f}, b{0.0f};          // x, z of each building's middle and its height (y)
  glm::vec2 aSize{0.0f}, bSize{0.0f};  // each building's width (x) and depth (z)
};
void dressBlock(engine::Runtime& rt, engine::GameObject& town, const Block& b, bool tallest, int& badges);
// Arrows running up the kicker's top: its first material.
void dressRamp(engine::GameObject& ramp, float speed);
void dressJumpPark(engine::Runtime& rt, engine::GameObject& park, const std::vector<RampDef>& ramps);
void dressArena(engine::Runtime& rt, engine::GameObject& arena, const ArenaDef& a);
// Grass from the walled ground out past the fog's end, so the map's edge never shows as a line.
void buildFarGround(engine::Runtime& rt, engine::GameObject& map, glm::vec2 lo, glm::vec2 hi,
                    const track::LevelLook& look);

}  // namespace game::freemap
