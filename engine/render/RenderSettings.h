// The look of the current scene: which gradient sky, the ambient light and
// the fog. A runtime service the scene builders set; the renderer puts it back
// to the defaults when a scene unloads, so every scene states its own look.
#pragma once
#include <string>

#include <glm/glm.hpp>

namespace engine {

struct SkyPreset {
  const char* name;
  glm::vec3 zenith, horizon, ground;
  glm::vec3 sunColor;
};

class RenderSettings {
 public:
  static constexpr int kSkyCount = 6;
  // 0 day, 1 sunset, 2 night, 3 overcast, 4 desert haze, 5 neon dusk.
  static const SkyPreset& sky(int index);
  static int skyIndexOf(const std::string& name);  // -1 when unknown

  int skyIndex = 0;
  glm::vec3 ambientColor{0.55f, 0.6f, 0.7f};
  float ambientIntensity = 0.45f;
  bool fog = true;
  glm::vec3 fogColor{0.72f, 0.8f, 0.9f};
  float fogStart = 80.0f;
  float fogEnd = 450.0f;
  // Light the sky lends the edges of near things (the rim that keeps a car apart from a dark
  // sky); strongest under the night skies.
  glm::vec3 rimColor{0.09f, 0.106f, 0.12f};

  const SkyPreset& currentSky() const { return sky(skyIndex); }
  // Ambient, fog and rim light follow the sky: what builders call after choosing one.
  void useSky(int index);
};

}  // namespace engine
