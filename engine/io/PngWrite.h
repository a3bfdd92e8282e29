// Writes an RGBA picture (top row first) as a PNG file: the screenshot and
// level-picture writer of the runners, below the renderer that fills the
// pixels. A failed encode or write is logged naming the file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

bool writePng(const std::string& path, glm::ivec2 size, const std::vector<std::uint8_t>& rgba);

}  // namespace engine
