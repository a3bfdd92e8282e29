// What the built track of the running level tells its drivers and the HUD:
// the route, the loops and the centre line. Put on the level object by the
// level scene builder; it owns no objects (the level object owns the track).
#pragma once
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "game/track/Track.h"
#include "game/track/TrackPilot.h"

namespace game {

class LevelTrack : public engine::Component {
 public:
  track::BuiltLevel built;
  float width = 12.0f;
  // The blocks that swing across the road, for a driver to time its way past.
  std::vector<track::TrackPilot::SlidingBlock> sliders;
};

// Where the level scenes read their level files: the app's asset folder (a runtime
// service the app sets; without it, the process's asset folder).
struct LevelFiles {
  std::filesystem::path assetDir = assetFolder();
  // Set: the chosen level plays this one instead of its file (the level check's file, a test's track).
  std::shared_ptr<const track::LevelDef> level = nullptr;
};

}  // namespace game
