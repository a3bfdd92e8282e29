// The level check's test for a road that runs back over itself, on a loop of pieces that comes
// round to its own start: flat it is refused naming both places, lifted clear it is not.
#include <gtest/gtest.h>

#include <string>

#include "game/track/Track.h"

namespace {

std::string level(const std::string& secondPass) {
  return R"({"name": "Round", "mode": "gt", "width": 12, "spawn": 5, "finish": 400, "stars": {"firstCar": 3, "bestCar": 3},
  "pieces": [{"piece": "straight", "length": 120}, {"piece": "curve", "turn": 180, "radius": 40},)" +
         secondPass + R"(]})";
}

TEST(SelfCrossing, ARoadBackOverItselfIsRefusedUnlessItIsClearAbove) {
  struct Case {
    const char* name;
    std::string pieces;
    bool refused;
  };
  const Case cases[] = {
      {"back over the start at its height",
       R"({"piece": "straight", "length": 120}, {"piece": "curve", "turn": 180, "radius": 40},
          {"piece": "straight", "length": 160})",
       true},
      {"climbing clear of it first",
       R"({"piece": "rise", "length": 120, "height": 9}, {"piece": "curve", "turn": 180, "radius": 40},
          {"piece": "straight", "length": 160})",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      game::track::parseLevel(level(c.pieces), "round.json");
      EXPECT_FALSE(c.refused) << "accepted";
    } catch (const game::track::LevelFileError& e) {
      const std::string what = e.what();
      EXPECT_TRUE(c.refused) << what;
      if (c.refused) {
        EXPECT_NE(what.find("round.json: pieces[3]"), std::string::npos) << what;
        EXPECT_NE(what.find("runs into the road at"), std::string::npos) << what;
      }
    }
  }
}

}  // namespace
