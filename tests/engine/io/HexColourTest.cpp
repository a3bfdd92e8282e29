// The "#rrggbb" reader of the data files: either case reads, any other form is refused.
#include <gtest/gtest.h>

#include "engine/io/HexColour.h"

TEST(HexColour, ReadsSixHexDigitsAfterTheHashAndRefusesEverythingElse) {
  struct Case {
    const char* text;
    bool reads;
    glm::vec3 rgb;
  };
  // "#ff 800" and "#-f8000" have the right length of seven, so a length check alone would let them
  // through; a space or a sign must fail as a digit.
  for (const Case& c :
       {Case{"#ff8000", true, {1.0f, 128 / 255.0f, 0.0f}}, Case{"#FF8000", true, {1.0f, 128 / 255.0f, 0.0f}},
        Case{"#000000", true, {0, 0, 0}}, Case{"#0a0B0c", true, {10 / 255.0f, 11 / 255.0f, 12 / 255.0f}},
        Case{"ff8000", false, {}}, Case{"#ff800", false, {}}, Case{"#ff80001", false, {}}, Case{"#gg0000", false, {}},
        Case{"#ff 800", false, {}}, Case{"", false, {}}, Case{"#-f8000", false, {}}}) {
    SCOPED_TRACE(c.text);
    const auto got = engine::parseHexRgb(c.text);
    ASSERT_EQ(got.has_value(), c.reads);
    if (got) {
      // Compared exactly: each channel is its byte over 255, so 80 in hex gives 128 / 255.
      EXPECT_EQ(*got, c.rgb);
    }
  }
}
