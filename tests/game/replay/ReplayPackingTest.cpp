// How a replay file keeps a run small: an automatic player's minute of fingers
// on the pedals and the steering packs into a few kilobytes and reads back bit
// for bit (places by reference, repeats as copies), and a damaged packing is
// refused naming what is wrong.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/input/Input.h"
#include "game/replay/ReplayFile.h"

using namespace game;

namespace {
replay::TouchEvent touch(engine::TouchPhase phase, int finger, glm::vec2 at) {
  return {replay::Stage::InFrame, std::uint8_t(phase), std::uint8_t(finger), at};
}

bool sameBits(glm::vec2 a, glm::vec2 b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

TEST(ReplayPacking, AMinuteOfAnAutopilotsFingersIsAFewKilobytesAndReadsBackBitForBit) {
  using engine::TouchPhase;
  const glm::vec2 pedal{1150, 110}, left{110, 110}, right{290, 110}, zero{-0.0f, 0.0f};
  replay::ReplayFile r;
  r.header = {{"format", replay::kFormatVersion}, {"kind", "level"}};
  bool pedalDown = false;
  int side = 0;
  for (int i = 0; i < 3600; ++i) {
    replay::Frame f;
    f.dt = 1.0f / 60.0f;
    // A half pedal is pressed every other frame; the steering finger changes sides now and then.
    f.touches.push_back(touch(pedalDown ? TouchPhase::Ended : TouchPhase::Began, 0, pedal));
    pedalDown = !pedalDown;
    const int want = (i / 37) % 3 == 0 ? 0 : (i / 53) % 2 ? 1 : -1;
    if (want != side) {
      if (side != 0) f.touches.push_back(touch(TouchPhase::Ended, 2, side < 0 ? left : right));
      if (want != 0) f.touches.push_back(touch(TouchPhase::Began, 2, want < 0 ? left : right));
      side = want;
    }
    if (i == 1000) f.touches.push_back(touch(TouchPhase::Began, 5, zero));
    if (i == 1001) f.touches.push_back(touch(TouchPhase::Ended, 5, glm::vec2(0.0f)));
    if (i % 60 == 0) f.check = std::uint32_t(i * 2654435761u);
    r.frames.push_back(f);
  }
  const std::string bytes = replay::encode(r);
  EXPECT_LT(bytes.size(), 3000u) << "a minute of fingers";
  std::string error;
  auto back = replay::decode(bytes, error);
  ASSERT_TRUE(back) << error;
  ASSERT_EQ(back->frames.size(), r.frames.size());
  for (std::size_t i = 0; i < r.frames.size(); ++i) {
    const auto &a = r.frames[i], &b = back->frames[i];
    ASSERT_EQ(a.touches.size(), b.touches.size()) << "frame " << i;
    for (std::size_t k = 0; k < a.touches.size(); ++k) {
      EXPECT_EQ(a.touches[k].phase, b.touches[k].phase) << "frame " << i;
      EXPECT_EQ(a.touches[k].finger, b.touches[k].finger) << "frame " << i;
      // -0 and 0 are the same place to ==, not to the router's arithmetic: the bits must come back.
      EXPECT_TRUE(sameBits(a.touches[k].position, b.touches[k].position)) << "frame " << i;
    }
    EXPECT_EQ(a.check, b.check) << "frame " << i;
  }
}

TEST(ReplayPacking, ADamagedPackingIsRefusedSayingWhatIsWrong) {
  const std::string ok = replay::pack("abcabcabcabc-abc");
  std::string out, error;
  ASSERT_TRUE(replay::unpack(ok, 0, ok.size(), 1000, out, error)) << error;
  EXPECT_EQ(out, "abcabcabcabc-abc");
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t limit;
    const char* says;
  };
  const Case cases[] = {
      {"a copy from before the start", std::string("\x05\x80\x02", 3), 1000, "copy from before their start"},
      {"a run past the length",
       std::string("\x02\x03"
                   "abcd",
                   6),
       1000, "overrun their length"},
      {"an early end",
       std::string("\x05\x01"
                   "ab",
                   4),
       1000, "end early"},
      {"bytes after the end",
       std::string("\x02\x01"
                   "abZ",
                   5),
       1000, "have bytes after their end"},
      {"more than the limit", replay::pack(std::string(2000, 'x')), 1000, "more than the limit of 1000"},
      {"a distance past every byte",
       std::string("\x06\x00"
                   "a\x80\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01",
                   14),
       1000, "copy from before their start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    error.clear();
    EXPECT_FALSE(replay::unpack(c.bytes, 0, c.bytes.size(), c.limit, out, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}
