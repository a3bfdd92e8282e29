/*
 * Converts paint colours between float channels and hex text. Stored text goes through
 * readPaintColor, which insists on the leading "#", while typed text goes through hexToColor,
 * where the mark is optional and seven digits are accepted too. Both leave the parsing of the
 * digits to engine::hexColourBytes.
 */
#include "game/garage/PaintColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/io/HexColour.h"

namespace game {

uint8_t channel8(float c) {
  // Written as a negated test because every comparison with NaN is false, so c < 0 would let it
  // through to the integer cast.
  if (!(c >= 0.0f)) c = 0.0f;  // NaN too
  if (c > 1.0f) c = 1.0f;
  // The default rounding mode sends halves to the even neighbour.
  return uint8_t(std::nearbyint(double(c) * 255.0));
}

std::string colorToHex(glm::vec4 c, bool withAlpha) {
  char buf[16];
  if (withAlpha)
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", channel8(c.r), channel8(c.g), channel8(c.b), channel8(c.a));
  else
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", channel8(c.r), channel8(c.g), channel8(c.b));
  return buf;
}

glm::vec4 toFloat(const std::array<uint8_t, 4>& c) {
  return {float(c[0]) / 255.0f, float(c[1]) / 255.0f, float(c[2]) / 255.0f, float(c[3]) / 255.0f};
}

std::optional<glm::vec4> readPaintColor(std::string_view t) {
  if (t.empty() || t[0] != '#') return std::nullopt;
  const auto c = engine::hexColourBytes(t.substr(1));
  if (!c) return std::nullopt;
  return toFloat(*c);
}

bool matchesHexPattern(std::string_view t) {
  if (!t.empty() && t[0] == '#') t.remove_prefix(1);
  // Seven digits are checked as six plus one, so a bad last digit rejects the text even though
  // hexToColor then drops it.
  return t.size() == 7 ? engine::hexColourBytes(t.substr(0, 6)) && engine::hexDigit(t[6]) >= 0
                       : engine::hexColourBytes(t).has_value();
}

std::optional<std::array<uint8_t, 4>> hexToColor(std::string_view t) {
  if (!matchesHexPattern(t)) return std::nullopt;
  if (t[0] == '#') t.remove_prefix(1);
  // 7 digits read as the short form: the first three, each doubled.
  return engine::hexColourBytes(t.size() == 7 ? t.substr(0, 3) : t);
}

}  // namespace game
