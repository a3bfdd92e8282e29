// The career from a fresh save (the level check's `career` set-up) against
// the curve assets/levels/DIFFICULTY.md states: every level finished with the
// cars it has, the early levels three stars for the first car, and the
// summary's figures within a level or two (cars) and six stars (the total).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "app/CareerRun.h"
#include "tests/support/LogWatch.h"

namespace {

std::map<std::string, int> statedFigures() {
  std::ifstream in(STUNTLINE_SOURCE_DIR "/assets/levels/DIFFICULTY.md");
  std::stringstream ss;
  ss << in.rdbuf();
  std::map<std::string, int> out;
  std::smatch block;
  const std::string text = ss.str();
  if (!std::regex_search(text, block, std::regex("<!-- career: ([^>]*) -->"))) return out;
  const std::string figures = block[1];
  const std::regex pair("(\\w+)=(-?\\d+)");
  for (auto it = std::sregex_iterator(figures.begin(), figures.end(), pair); it != std::sregex_iterator(); ++it)
    out[(*it)[1]] = std::stoi((*it)[2]);
  return out;
}

TEST(CareerRun, APlayersCareerFollowsTheCurveDifficultyMdStates) {
  const auto stated = statedFigures();
  ASSERT_EQ(stated.size(), 4u) << "DIFFICULTY.md states the career's four figures";
  testkit::LogCapture log;
  const app::CareerSummary s = app::runCareerLevels();
  ASSERT_EQ(s.levels.size(), 30u);
  for (const app::CareerLevel& l : s.levels) {
    SCOPED_TRACE(l.mode + " " + std::to_string(l.number) + ", car " + std::to_string(l.car));
    EXPECT_TRUE(l.finished);
    EXPECT_GE(l.stars, 2);
    if (l.mode == "GT" && l.number <= 5) {
      EXPECT_EQ(l.stars, 3) << "an early level is three stars";
    }
  }
  EXPECT_EQ(s.levels.front().car, 0);
  EXPECT_EQ(s.levels.front().steps, (std::array<int, 4>{0, 0, 0, 0})) << "GT 1 is played with the stock car";
  EXPECT_EQ(s.firstUpgradeAfter, stated.at("firstUpgradeAfter"));
  EXPECT_NEAR(s.firstCoinCarAfter, stated.at("firstCoinCarAfter"), 2);
  EXPECT_NEAR(s.firstStarCarAfter, stated.at("firstStarCarAfter"), 2);
  EXPECT_NEAR(s.stars, stated.at("stars"), 6);
  // What is bought is paid for: the balance never goes below 0.
  for (const app::CareerLevel& l : s.levels) EXPECT_GE(l.balance, 0);
}

}  // namespace
