#include "game/audio/GameClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace {

constexpr double kFullScale = 32767.0;

int peakOf(const engine::AudioClip& c) {
  int peak = 0;
  for (auto s : c.samples) peak = std::max(peak, std::abs(int(s)));
  return peak;
}

// How far apart neighbouring samples are inside the clip: the given fraction of steps are no larger.
int stepPercentile(const engine::AudioClip& c, double fraction) {
  std::vector<int> steps;
  for (std::size_t i = 1; i < c.samples.size(); ++i) steps.push_back(std::abs(c.samples[i] - c.samples[i - 1]));
  auto at = steps.begin() + std::ptrdiff_t(fraction * double(steps.size() - 1));
  std::nth_element(steps.begin(), at, steps.end());
  return *at;
}

TEST(GameClips, MakesEveryClipAtItsLengthAudibleAndUnclipped) {
  struct Case {
    const char* name;
    double minSeconds, maxSeconds;
    bool loops;
  };
  const Case cases[] = {
      {"click", 0.04, 0.08, false},    {"tick", 0.025, 0.055, false}, {"star", 0.4, 0.6, false},
      {"finish", 1.2, 1.8, false},     {"nitro", 0.65, 0.95, false},  {"engine", 0.9, 1.1, true},
      {"squeal", 0.9, 1.1, true},      {"thump", 0.35, 0.55, false},  {"menuMusic", 8.0, 16.0, true},
      {"levelMusic", 8.0, 16.0, true},
  };
  engine::AudioClips clips;
  game::synthesizeGameClips(clips);
  EXPECT_EQ(clips.all().size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::ClipRef clip = clips.get(c.name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, c.name);
    EXPECT_EQ(clip->sampleRate, 44100);
    EXPECT_GE(clip->seconds(), c.minSeconds);
    EXPECT_LE(clip->seconds(), c.maxSeconds);
    const int peak = peakOf(*clip);
    EXPECT_LE(peak, 0.95 * kFullScale);
    EXPECT_GE(peak, 0.3 * kFullScale) << "too quiet to hear over the music";
    const int first = clip->samples.front(), last = clip->samples.back();
    if (c.loops) {
      // Repeating, the seam is one more step and must look like the clip's own steps, not a click.
      EXPECT_LE(std::abs(last - first), std::max(64, stepPercentile(*clip, 0.99))) << "loop seam clicks";
    } else {
      // One-shots rise from and fall back to silence, so starting or cutting them does not click.
      EXPECT_LE(std::abs(first), 0.01 * kFullScale);
      EXPECT_LE(std::abs(last), 0.01 * kFullScale);
    }
  }
}

TEST(GameClips, StartUpCostIsReported) {
  engine::AudioClips clips;
  const auto start = std::chrono::steady_clock::now();
  game::synthesizeGameClips(clips);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::size_t samples = 0;
  for (const auto& [name, clip] : clips.all()) samples += clip->samples.size();
  // A figure for the start-up budget, not an assertion: timing belongs to benchmarks.
  std::cout << "[ClipSynth] " << clips.all().size() << " clips, " << samples << " samples in " << ms << " ms\n";
  RecordProperty("synthesisMs", std::to_string(ms));
  EXPECT_GT(samples, 0u);
}

}  // namespace
