// The window's sound before and after the card opens: what the first scene started
// while the card was still opening plays once it is there, as the scene left it.
#include <gtest/gtest.h>

#include "engine/platform/DeferredAudioDevice.h"

namespace {

using engine::DeferredAudioDevice;
using engine::NullAudioDevice;

engine::ClipRef clip(const char* name) {
  auto c = std::make_shared<engine::AudioClip>();
  c->name = name;
  c->samples.assign(100, 0);
  return c;
}

TEST(DeferredSound, VoicesStartedBeforeTheCardPlayOnItAsLeft) {
  DeferredAudioDevice d;
  auto music = clip("music"), click = clip("click"), gone = clip("gone");
  int m = d.play(music, 0.5f, true, 1.0f);
  int c = d.play(click, 1.0f, false, 1.0f);
  int g = d.play(gone, 1.0f, true, 1.0f);
  d.setVolume(m, 0.25f);
  d.setPitch(c, 1.5f);
  d.stop(g);
  d.setPaused(true);
  EXPECT_EQ(d.play(nullptr, 1, false, 1), -1);
  EXPECT_TRUE(d.isPlaying(m));
  EXPECT_FALSE(d.isPlaying(g));
  EXPECT_EQ(d.name(), "opening");

  auto card = std::make_unique<NullAudioDevice>();
  NullAudioDevice* real = card.get();
  d.attach(std::move(card));
  EXPECT_EQ(d.name(), "null");
  EXPECT_TRUE(real->paused()) << "the pause set while opening holds on the card";
  ASSERT_EQ(real->voices().size(), 2u) << "the stopped voice does not start";
  std::map<std::string, NullAudioDevice::Voice> byName;
  for (const auto& [id, v] : real->voices()) byName[v.clip->name] = v;
  EXPECT_FLOAT_EQ(byName["music"].volume, 0.25f);
  EXPECT_TRUE(byName["music"].loop);
  EXPECT_FLOAT_EQ(byName["click"].pitch, 1.5f);
  EXPECT_FALSE(byName["click"].loop);

  // The ids the scene holds keep working on the card.
  EXPECT_TRUE(d.isPlaying(m));
  d.setVolume(m, 0.75f);
  d.stop(c);
  ASSERT_EQ(real->voices().size(), 1u);
  EXPECT_FLOAT_EQ(real->voices().begin()->second.volume, 0.75f);
  int later = d.play(click, 1.0f, false, 1.0f);
  EXPECT_NE(later, m);
  EXPECT_TRUE(d.isPlaying(later));
  d.setPaused(false);
  EXPECT_FALSE(real->paused());
  d.stop(m);
  EXPECT_FALSE(d.isPlaying(m));
}

}  // namespace
