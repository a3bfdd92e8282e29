// What each quality level (QualitySettings, 0..5) means for the renderer.
// Plain table so the game's settings screen and tests can read it too. Each level
// costs at least what the one below it does: a smaller 3D pass, then shadows, then
// softer and sharper shadows, then smoothed edges at the top: a post filter, since
// four samples a pixel cost a software rasteriser three times the whole frame and
// would push the top level under its own size to hold the budget.
#pragma once

namespace engine {

struct QualityPreset {
  float resolutionScale;  // 3D only; the UI always draws at full resolution
  int shadowMapSize;      // 0: no shadows
  bool softShadows;
  int msaaSamples;      // 0: off
  float effectDensity;  // particle emission share
  bool edgeFilter;      // anti-aliasing by a post filter over the finished 3D picture
};

inline QualityPreset qualityPreset(int level) {
  static constexpr QualityPreset kPresets[6] = {
      {0.5f, 0, false, 0, 0.25f, false},   {0.7f, 0, false, 0, 0.5f, false},   {0.85f, 0, false, 0, 0.75f, false},
      {1.0f, 1024, false, 0, 1.0f, false}, {1.0f, 2048, true, 0, 1.0f, false}, {1.0f, 2048, true, 0, 1.0f, true},
  };
  return kPresets[level < 0 ? 0 : (level > 5 ? 5 : level)];
}

}  // namespace engine
