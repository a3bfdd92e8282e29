// The null sound device with the run's clock: a one-shot's voice goes when its clip has played
// (sooner at a higher pitch, not while the sound is paused); a loop stays until stopped.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioDevice.h"

namespace {

engine::ClipRef clipOf(double seconds) {
  auto c = std::make_shared<engine::AudioClip>();
  c->sampleRate = 1000;
  c->samples.assign(std::size_t(seconds * 1000), 0);
  return c;
}

TEST(NullDeviceVoices, OneShotsAreFreedWhenTheyHavePlayedAndLoopsStay) {
  struct Case {
    const char* name;
    bool loop;
    float pitch;
    bool pausedMeanwhile;
    bool playingAt1s, playingAt3s;
  };
  const Case cases[] = {
      {"one-shot of 2 s", false, 1.0f, false, true, false},
      {"at double pitch it ends at 1 s", false, 2.0f, false, false, false},
      {"paused, its time stands still", false, 1.0f, true, true, true},
      {"a loop plays until stopped", true, 1.0f, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double now = 0;
    engine::NullAudioDevice dev([&now] { return now; });
    const int v = dev.play(clipOf(2.0), 1.0f, c.loop, c.pitch);
    if (c.pausedMeanwhile) dev.setPaused(true);
    now = 1.0 + 1e-6;
    EXPECT_EQ(dev.isPlaying(v), c.playingAt1s);
    now = 3.0;
    EXPECT_EQ(dev.isPlaying(v), c.playingAt3s);
    EXPECT_EQ(dev.voices().size(), c.playingAt3s ? 1u : 0u) << "a finished one-shot keeps no voice";
  }
  double now = 0;
  engine::NullAudioDevice many([&now] { return now; });
  for (int i = 0; i < 1000; ++i) {
    many.play(clipOf(0.5), 1.0f, false, 1.0f);
    now += 1.0;
  }
  EXPECT_LE(many.voices().size(), 1u) << "a thousand one-shots over a long run leave at most the last";
}

}  // namespace
