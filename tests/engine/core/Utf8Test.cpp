// The one UTF-8 rule: well-formed sequences read as their character, every other byte as one
// U+FFFD of its own, so drawing and editing agree on where characters begin.
#include <gtest/gtest.h>

#include "engine/core/Utf8.h"

TEST(Utf8, WellFormedSequencesReadAndEachBadByteIsOneReplacement) {
  constexpr std::uint32_t R = 0xFFFD;
  struct Case {
    const char* what;
    std::string_view bytes;
    std::vector<std::uint32_t> read;
  };
  const Case cases[] = {
      {"ascii", "ab", {'a', 'b'}},
      {"two bytes", "\xC3\xA9", {0xE9}},
      {"three bytes", "\xE2\x80\x8F", {0x200F}},
      {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
      {"cut short", "\xC3", {R}},
      {"lead then ascii", "\xC3\x41", {R, 'A'}},
      {"lone continuation", "\x80x", {R, 'x'}},
      {"overlong slash", "\xC0\xAF", {R, R}},
      {"overlong three", "\xE0\x80\xAF", {R, R, R}},
      {"surrogate", "\xED\xA0\x80", {R, R, R}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(engine::decodeUtf8(c.bytes), c.read);
  }
}
