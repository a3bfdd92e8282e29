// How the pilot times its way past blocks that swing across the road and onto sliding decks:
// where a block will be, and the line across the road that keeps a car off every block and on
// every deck it will meet.
#include <gtest/gtest.h>

#include <cmath>

#include "game/track/TrackPilot.h"

namespace {
using game::track::clearLineAcross;
using game::track::LineConstraint;
using game::track::slideOffsetAfter;

struct Swing {
  const char* what;
  float offset;
  bool rising;
  float t;
  float expect;
};

class ABlockSwinging : public ::testing::TestWithParam<Swing> {};

// Travel 1.5 m either side at 1.5 m/s: four seconds a round.
TEST_P(ABlockSwinging, IsWhereItsTriangleWaveTakesIt) {
  const Swing& s = GetParam();
  EXPECT_NEAR(slideOffsetAfter(s.offset, s.rising, 1.5f, 1.5f, s.t), s.expect, 1e-4f) << s.what;
}

INSTANTIATE_TEST_SUITE_P(Times, ABlockSwinging,
                         ::testing::Values(Swing{"now", 0.4f, true, 0.0f, 0.4f},
                                           Swing{"on its way up", 0.0f, true, 0.5f, 0.75f},
                                           Swing{"on its way down", 0.0f, false, 0.5f, -0.75f},
                                           Swing{"turning at the top", 1.0f, true, 1.0f, 0.5f},
                                           Swing{"turning at the bottom", -1.0f, false, 1.0f, -0.5f},
                                           Swing{"a whole round later", 0.3f, false, 4.0f, 0.3f},
                                           Swing{"one and a half rounds later", 0.3f, true, 6.0f, -0.3f}));

struct Line {
  const char* what;
  std::vector<LineConstraint> ahead;
  float limit, current;
  float lo, hi;  // where the chosen line must lie
};

class ALineAcrossTheRoad : public ::testing::TestWithParam<Line> {};

TEST_P(ALineAcrossTheRoad, KeepsOffTheBlocksAndOnTheDecks) {
  const Line& l = GetParam();
  const float x = clearLineAcross(l.ahead, l.limit, l.current);
  EXPECT_GE(x, l.lo - 1e-3f) << l.what;
  EXPECT_LE(x, l.hi + 1e-3f) << l.what;
  EXPECT_LE(std::fabs(x), l.limit + 1e-3f) << l.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ALineAcrossTheRoad,
    ::testing::Values(
        // A block reaching over the line from the left: just clear of it, to its right.
        Line{"a block from the left", {{-1.5f, 2.0f, false}}, 2.5f, 0.0f, 0.5f, 0.7f},
        Line{"a block from the right", {{1.5f, 2.0f, false}}, 2.5f, 0.0f, -0.7f, -0.5f},
        Line{"a block that leaves the line clear", {{-3.5f, 2.0f, false}}, 2.5f, 0.0f, -0.01f, 0.01f},
        // Two blocks swinging together leave a gap between them: the car goes through it.
        Line{"the gap between two blocks", {{-2.0f, 2.2f, false}, {2.6f, 2.2f, false}}, 3.0f, -1.0f, 0.2f, 0.4f},
        Line{"a deck that will be off to the right", {{1.8f, 1.0f, true}}, 2.5f, 0.0f, 0.8f, 1.0f},
        Line{"a block then a deck", {{-0.5f, 1.8f, false}, {1.5f, 1.0f, true}}, 2.5f, 0.0f, 1.3f, 1.5f},
        // No line meets them: the one that misses by least (the middle of the gap).
        Line{"no line clears both", {{-2.0f, 2.2f, false}, {2.0f, 2.2f, false}}, 2.5f, 0.8f, -0.05f, 0.05f}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

}  // namespace
