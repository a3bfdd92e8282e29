// What each quality level (QualitySettings, 0..5) means for the renderer.
// Plain table so the game's settings screen and tests can read it too.
#pragma once

namespace engine {

struct QualityPreset {
  float resolutionScale;  // 3D only; the UI always draws at full resolution
  int shadowMapSize;      // 0: no shadows
  bool softShadows;
  int msaaSamples;      // 0: off
  float effectDensity;  // particle emission share
};

inline QualityPreset qualityPreset(int level) {
  static constexpr QualityPreset kPresets[6] = {
      {0.5f, 0, false, 0, 0.25f},   {0.7f, 0, false, 0, 0.5f},   {0.85f, 0, false, 0, 0.75f},
      {1.0f, 1024, false, 0, 1.0f}, {1.0f, 2048, true, 2, 1.0f}, {1.0f, 2048, true, 4, 1.0f},
  };
  return kPresets[level < 0 ? 0 : (level > 5 ? 5 : level)];
}

}  // namespace engine
