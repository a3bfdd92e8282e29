// The one UTF-8 decoder of the engine: text drawing, text editing and the link check read
// characters through it, with one rule for a bad byte: a byte that does not start a
// well-formed sequence (shortest form, no surrogate, at most U+10FFFF) is one character of
// its own, read as U+FFFD.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

struct Utf8Char {
  std::uint32_t codePoint = 0xFFFD;
  std::size_t length = 1;  // bytes it takes; 1 for a bad byte
  bool valid = false;
};

inline Utf8Char utf8At(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return {c, 1, true};
  const std::size_t n = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) return {};
  std::uint32_t cp = n == 2 ? (c & 0x1Fu) : n == 3 ? (c & 0x0Fu) : (c & 0x07u);
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (byte(i + k) & 0x3Fu);
  }
  static constexpr std::uint32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kShortest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {cp, n, true};
}

inline std::vector<std::uint32_t> decodeUtf8(std::string_view s) {
  std::vector<std::uint32_t> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Utf8Char ch = utf8At(s, i);
    out.push_back(ch.codePoint);
    i += ch.length;
  }
  return out;
}

}  // namespace engine
