// The one reader of hexadecimal colour text. hexColourBytes reads the digits alone (3, 4, 6 or 8:
// RGB, RGBA, RRGGBB, RRGGBBAA; a missing alpha is opaque); each caller says which written forms it
// takes around them. parseHexRgb is the data files' form, "#rrggbb" (either case), as floats from
// 0 to 1; the paint's colour text takes more forms on the same digits.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <glm/glm.hpp>

namespace engine {

inline int hexDigit(char ch) {
  return ch >= '0' && ch <= '9'   ? ch - '0'
         : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
         : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                  : -1;
}

inline std::optional<std::array<std::uint8_t, 4>> hexColourBytes(std::string_view digits) {
  const std::size_t n = digits.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
  for (char ch : digits)
    if (hexDigit(ch) < 0) return std::nullopt;
  std::array<std::uint8_t, 4> c{0, 0, 0, 255};
  // The short forms write one digit a channel, read doubled ("f" is "ff").
  const bool shortForm = n <= 4;
  for (std::size_t i = 0; i < (shortForm ? n : n / 2); ++i)
    c[i] = shortForm ? std::uint8_t(hexDigit(digits[i]) * 17)
                     : std::uint8_t(hexDigit(digits[2 * i]) * 16 + hexDigit(digits[2 * i + 1]));
  return c;
}

inline std::optional<glm::vec3> parseHexRgb(std::string_view s) {
  if (s.size() != 7 || s[0] != '#') return std::nullopt;
  const auto c = hexColourBytes(s.substr(1));
  if (!c) return std::nullopt;
  return glm::vec3(float((*c)[0]), float((*c)[1]), float((*c)[2])) / 255.0f;
}

}  // namespace engine
