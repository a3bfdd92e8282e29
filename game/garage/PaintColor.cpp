#include "game/garage/PaintColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

namespace {

int digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool allHex(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return digit(c) >= 0; });
}

uint8_t pair(std::string_view s, std::size_t i) { return uint8_t(digit(s[i]) * 16 + digit(s[i + 1])); }
uint8_t doubled(std::string_view s, std::size_t i) { return uint8_t(digit(s[i]) * 17); }

}  // namespace

uint8_t channel8(float c) {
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
  std::string_view d = t.substr(1);
  if (!allHex(d)) return std::nullopt;
  std::array<uint8_t, 4> c{0, 0, 0, 255};
  switch (d.size()) {
    case 3:
    case 4:
      for (std::size_t i = 0; i < d.size(); ++i) c[i] = doubled(d, i);
      break;
    case 6:
    case 8:
      for (std::size_t i = 0; i < d.size() / 2; ++i) c[i] = pair(d, 2 * i);
      break;
    default: return std::nullopt;
  }
  return toFloat(c);
}

bool matchesHexPattern(std::string_view t) {
  if (!t.empty() && t[0] == '#') t.remove_prefix(1);
  const std::size_t n = t.size();
  return (n == 3 || n == 4 || n == 6 || n == 7 || n == 8) && allHex(t);
}

std::optional<std::array<uint8_t, 4>> hexToColor(std::string_view t) {
  if (!matchesHexPattern(t)) return std::nullopt;
  const std::size_t s = t[0] == '#' ? 1 : 0, n = t.size();
  std::array<uint8_t, 4> c{0, 0, 0, 255};
  if (n == s + 8) {
    for (std::size_t i = 0; i < 4; ++i) c[i] = pair(t, s + 2 * i);
  } else if (n == s + 6) {
    for (std::size_t i = 0; i < 3; ++i) c[i] = pair(t, s + 2 * i);
  } else {
    // 3, 4 or 7 digits: one digit per channel, each doubled.
    for (std::size_t i = 0; i < 3; ++i) c[i] = doubled(t, s + i);
    if (n == s + 4) c[3] = doubled(t, s + 3);
  }
  return c;
}

}  // namespace game
