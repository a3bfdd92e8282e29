// The byte-level pieces that the replay's writers and readers share: the frame event codes,
// a little-endian writer and a bounded reader. Private to game/replay: nothing outside the
// folder codes replay bytes (ReplayFile.h is the way in).
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "game/replay/ReplayFile.h"

namespace game::replay::bytes {

inline constexpr char kMagic[8] = {'S', 'T', 'L', 'R', 'E', 'P', 'L', 'Y'};

enum Op : std::uint8_t {
  kEnd = 0x00,
  kQuiet = 0x01,
  kDtRaw = 0x02,
  kDtTicks = 0x03,
  kTilt = 0x04,
  kPad = 0x05,
  kMouseX = 0x06,
  kTimeScale = 0x07,
  kScreen = 0x08,
  kCheck = 0x09,
  kDrive = 0x0A,
  kAd = 0x0B,
  kTopBand = 0x0C,
  kTouch = 0x10,    // + stage * 4 + phase code
  kDtSmall = 0x40,  // + zigzag of a step of -32..31 grid ticks: a quiet frame of a window in one byte
};

inline int phaseCode(std::uint8_t phase) {
  switch (engine::TouchPhase(phase)) {
    case engine::TouchPhase::Began: return 0;
    case engine::TouchPhase::Moved: return 1;
    case engine::TouchPhase::Ended: return 2;
    case engine::TouchPhase::Canceled: return 3;
    default: return -1;
  }
}
inline constexpr engine::TouchPhase kPhases[4] = {engine::TouchPhase::Began, engine::TouchPhase::Moved,
                                                  engine::TouchPhase::Ended, engine::TouchPhase::Canceled};

class Writer {
 public:
  std::string out;
  void u8(std::uint8_t v) { out.push_back(char(v)); }
  void u16(std::uint16_t v) {
    u8(std::uint8_t(v));
    u8(std::uint8_t(v >> 8));
  }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(std::uint8_t(v >> (8 * i)));
  }
  void f32(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    u32(v);
  }
  void varint(std::uint64_t v) {
    while (v >= 0x80) {
      u8(std::uint8_t(v | 0x80));
      v >>= 7;
    }
    u8(std::uint8_t(v));
  }
  void zigzag(std::int64_t v) { varint((std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63)); }
  void bytes(const std::string& s) { out += s; }
};

class Reader {
 public:
  Reader(const std::string& s, std::size_t begin, std::size_t end) : s_(s), at_(begin), end_(end) {}
  bool done() const { return at_ >= end_; }
  std::size_t left() const { return end_ - at_; }
  bool ok() const { return ok_; }
  std::size_t at() const { return at_; }
  std::uint8_t u8() {
    if (at_ >= end_) return fail(), 0;
    return std::uint8_t(s_[at_++]);
  }
  std::uint16_t u16() {
    std::uint16_t lo = u8();
    return std::uint16_t(lo | (std::uint16_t(u8()) << 8));
  }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(u8()) << (8 * i);
    return v;
  }
  float f32() {
    std::uint32_t v = u32();
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  std::uint64_t varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t b = u8();
      v |= std::uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    return fail(), 0;
  }
  std::int64_t zigzag() {
    std::uint64_t v = varint();
    return std::int64_t(v >> 1) ^ -std::int64_t(v & 1);
  }
  void fail() { ok_ = false, at_ = end_; }

 private:
  const std::string& s_;
  std::size_t at_, end_;
  bool ok_ = true;
};

// Reads the frames section (unpacked) into `frames`; false, saying at which frame and what is
// wrong in `error`, on damage or a value out of its range.
bool decodeFrames(const std::string& s, std::size_t begin, std::size_t end, int version, std::vector<Frame>& frames,
                  std::string& error);

}  // namespace game::replay::bytes
