// The geometry of a level's centre line, worked out from its pieces with no
// objects built: where each piece starts and ends along the line, the sampled
// frames the road is swept along, the jumps and the speed each one needs.
// Shared by the loader (to check placement) and the builder (to build from).
#pragma once
#include <vector>

#include "game/track/Track.h"

namespace game::track {

// The fastest a jump or a loop may ask for: a first-run car's top speed is 100 km/h.
inline constexpr float kMaxJumpKmh = 95.0f;
// A hard section needs a checkpoint (or the spawn) at most this far before it.
inline constexpr float kCheckpointReach = 400.0f;

struct PieceSpan {
  int index = 0;
  PieceKind kind = PieceKind::Straight;
  float start = 0.0f, end = 0.0f;
};

struct JumpInfo {
  int rampIndex = 0;
  float takeoff = 0.0f;  // distance at the lip
  float speedKmh = 0.0f;
};

struct LayoutSample : TrackSample {
  int piece = 0;
  bool inLoop = false;
};

struct Layout {
  std::vector<PieceSpan> spans;
  std::vector<JumpInfo> jumps;
  std::vector<LayoutSample> samples;  // in order along the line; a loop's samples are marked
  std::vector<LoopSection> loops;
  std::vector<CorkscrewSection> corkscrews;
  float length = 0.0f;
};

float loopLength(float radius);
// The side shift of a loop's exit: the width of the road plus a little, so the ways in and out do not touch.
float loopShift(float width);
Layout layoutTrack(const LevelDef& level);
// The frame at a distance along the line (outside loops), interpolated between samples.
TrackSample sampleAt(const std::vector<LayoutSample>& samples, float distance);

}  // namespace game::track
