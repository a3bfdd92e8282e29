// Textures painted by our code at start-up, by name: "asphalt", "checker",
// "stripes", "arrows", "grid", "grass", "concrete". Tileable RGBA images; the
// renderer uploads them on first use. Colours are near white or grey so a
// material's colour tints them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct TextureImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  bool noise = false;  // no sharp pattern: one mip level a lookup shows no step between levels
};

// False (and an empty image) for an unknown name.
bool makeProceduralTexture(const std::string& name, TextureImage& out);
const std::vector<std::string>& proceduralTextureNames();

}  // namespace engine
