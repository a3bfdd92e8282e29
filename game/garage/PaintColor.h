// Paint colours as text: the "#RRGGBB[AA]" form the store keeps under
// "CarColor" + car, the reader that paints a car from it, and the rules the
// garage's hex field uses for typed text. Free functions, no state; the
// level scenes paint the driven car through readPaintColor as well.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace game {

// The typed-text pattern: an optional "#" and 3, 4, 6, 7 or 8 hexadecimal digits.
inline constexpr std::string_view kHexRegex = "^#?(?:[0-9a-fA-F]{3,4}){1,2}$";
inline constexpr std::string_view kHexFormatMessage =
    "hex value is in the wrong format, valid formats are: #RGB, #RGBA, #RRGGBB and #RRGGBBAA (# is optional)";

// A channel 0..1 as 8 bits: nearest to clamp(c, 0, 1) * 255, halves to the even neighbour (0.5 -> 128).
uint8_t channel8(float c);
// "#RRGGBB" (upper case), or "#RRGGBBAA" with alpha.
std::string colorToHex(glm::vec4 rgba, bool withAlpha = false);

// A stored colour: "#" and 3, 4, 6 or 8 hex digits (a missing alpha is opaque). Empty when it does not read.
std::optional<glm::vec4> readPaintColor(std::string_view text);

// Typed text, by the hex field's rules (kHexRegex; 7 digits read as the short form). Empty when rejected.
bool matchesHexPattern(std::string_view text);
std::optional<std::array<uint8_t, 4>> hexToColor(std::string_view text);
glm::vec4 toFloat(const std::array<uint8_t, 4>& c);

}  // namespace game
