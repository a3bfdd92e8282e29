/*
 * Holds the sky table and derives the ambient, fog and rim colours from the chosen row.
 */
#include "engine/render/RenderSettings.h"

#include <algorithm>

namespace engine {
namespace {
// A row's position is its sky index. kRim and the test for index 2 in useSky follow the same
// order, so reorder them together.
const SkyPreset kSkies[RenderSettings::kSkyCount] = {
    {"day", {0.22f, 0.45f, 0.85f}, {0.72f, 0.84f, 0.95f}, {0.35f, 0.38f, 0.36f}, {1.0f, 0.97f, 0.9f}},
    {"sunset", {0.16f, 0.18f, 0.42f}, {0.98f, 0.58f, 0.32f}, {0.25f, 0.18f, 0.2f}, {1.0f, 0.72f, 0.5f}},
    {"night", {0.01f, 0.02f, 0.06f}, {0.08f, 0.12f, 0.24f}, {0.03f, 0.03f, 0.05f}, {0.55f, 0.62f, 0.85f}},
    {"overcast", {0.5f, 0.54f, 0.6f}, {0.75f, 0.77f, 0.8f}, {0.38f, 0.38f, 0.38f}, {0.85f, 0.86f, 0.88f}},
    {"desert", {0.35f, 0.55f, 0.82f}, {0.95f, 0.86f, 0.7f}, {0.6f, 0.5f, 0.38f}, {1.0f, 0.93f, 0.78f}},
    {"neon", {0.08f, 0.02f, 0.2f}, {0.75f, 0.2f, 0.55f}, {0.05f, 0.02f, 0.08f}, {0.9f, 0.6f, 1.0f}},
};
}  // namespace

const SkyPreset& RenderSettings::sky(int index) { return kSkies[std::clamp(index, 0, kSkyCount - 1)]; }

// The match is exact, case included. Passing its -1 on to useSky would clamp to row 0.
int RenderSettings::skyIndexOf(const std::string& name) {
  for (int i = 0; i < kSkyCount; ++i)
    if (name == kSkies[i].name) return i;
  return -1;
}

void RenderSettings::useSky(int index) {
  skyIndex = std::clamp(index, 0, kSkyCount - 1);
  const SkyPreset& s = sky(skyIndex);
  ambientColor = glm::mix(s.zenith, s.horizon, 0.5f);
  ambientIntensity = skyIndex == 2 ? 0.3f : 0.5f;
  fogColor = s.horizon;
  // The horizon's hue at a strength of its own: a dark sky's colour would light no rim at all.
  static constexpr float kRim[kSkyCount] = {0.12f, 0.2f, 0.6f, 0.1f, 0.12f, 0.45f};
  // Dividing by the strongest channel leaves only the hue: night's horizon peaks at 0.24, giving a
  // rim of (0.2, 0.3, 0.6). The 0.01 floor prevents division by zero for a black horizon.
  float peak = std::max({s.horizon.r, s.horizon.g, s.horizon.b, 0.01f});
  rimColor = s.horizon / peak * kRim[skyIndex];
}

}  // namespace engine
