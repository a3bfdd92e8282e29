// Reads a colour written "#rrggbb" (either case) in a data file, as floats from 0 to 1.
// The one parser of that text for the engine's and the game's loaders; empty when the
// text is anything else. The paint's colour text, which takes more forms, has its own rules.
#pragma once
#include <optional>
#include <string_view>

#include <glm/glm.hpp>

namespace engine {

inline std::optional<glm::vec3> parseHexRgb(std::string_view s) {
  if (s.size() != 7 || s[0] != '#') return std::nullopt;
  unsigned rgb = 0;
  for (char ch : s.substr(1)) {
    const int d = ch >= '0' && ch <= '9'   ? ch - '0'
                  : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                  : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                           : -1;
    if (d < 0) return std::nullopt;
    rgb = rgb * 16 + unsigned(d);
  }
  return glm::vec3(float((rgb >> 16) & 255), float((rgb >> 8) & 255), float(rgb & 255)) / 255.0f;
}

}  // namespace engine
